#pragma once
// How a player plays each minigame inside a whole level, as pointer gestures
// for the level run (tests/level/LevelRun.h): the ingredient is tapped on the
// tray, then each minigame gets the finger it asks for. A gesture is a chain of
// stretches, each holding the finger down (or leaving it up) until what the
// player watches for has happened, so the run follows the minigame's own pace
// instead of a fixed timetable.
#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Screen.h"
#include "level/Level.h"
#include "minigames/CuttingIngredient.h"
#include "minigames/GrateIngredient.h"
#include "minigames/MeltIngredient.h"
#include "minigames/MortarIngredient.h"
#include "minigames/PourIngredient.h"
#include "minigames/ScoopIngredient.h"
#include "tests/level/LevelRun.h"

namespace minigame_drivers {

using engine::Vector2;
using engine::Vector3;
using level_run::LevelRun;

// Ten seconds of frames: more than any stretch of a minigame should need.
constexpr int kPatience = 60 * 10;

// One stretch: every frame the finger is at `at()`, down or up, until `done()`
// holds or `limit` frames have passed.
struct Stretch {
    bool down = false;
    std::function<Vector2()> at;
    std::function<bool()> done;
    int limit = kPatience;
    int frames = 0;
    std::shared_ptr<Stretch> next;
};

inline void Queue(LevelRun& run, const std::shared_ptr<Stretch>& s);

// Runs when the frame comes: queues the stretch's next frame, or the next stretch.
inline Vector2 Tick(LevelRun& run, const std::shared_ptr<Stretch>& s) {
    const Vector2 at = s->at();
    if (++s->frames < s->limit && !s->done())
        Queue(run, s);
    else if (s->next)
        Queue(run, s->next);
    return at;
}

inline void Queue(LevelRun& run, const std::shared_ptr<Stretch>& s) {
    auto frame = [&run, s] { return Tick(run, s); };
    if (s->down)
        run.Press(frame);
    else
        run.Release(frame);
}

inline Vector2 Middle() { return {engine::Screen::width() * 0.5f, engine::Screen::height() * 0.5f}; }
inline float ScreenHeight() { return static_cast<float>(engine::Screen::height()); }

// A gesture built stretch by stretch, then handed to the run.
class Gesture {
public:
    explicit Gesture(LevelRun& r) : run(r) {}

    Gesture& Hold(std::function<Vector2()> at, std::function<bool()> done, int limit = kPatience) {
        return Add(true, std::move(at), std::move(done), limit);
    }
    Gesture& Wait(std::function<bool()> done, int limit = kPatience) {
        return Add(false, Middle, std::move(done), limit);
    }
    Gesture& Frames(bool down, std::function<Vector2()> at, int frames) {
        return Add(down, std::move(at), [] { return false; }, frames);
    }
    // A tap on the ingredient where it lies on the tray: the tray hands it to its minigame.
    Gesture& Tap(IngredientBase& ingredient) {
        const Vector2 on = LevelRun::PressPointOn(ingredient);
        Frames(true, [on] { return on; }, 1);
        return Frames(false, [on] { return on; }, 2);
    }
    void Start() {
        for (size_t i = 1; i < stretches.size(); ++i) stretches[i - 1]->next = stretches[i];
        if (!stretches.empty()) Queue(run, stretches.front());
    }

private:
    LevelRun& run;
    std::vector<std::shared_ptr<Stretch>> stretches;

    Gesture& Add(bool down, std::function<Vector2()> at, std::function<bool()> done, int limit) {
        auto s = std::make_shared<Stretch>();
        s->down = down;
        s->at = std::move(at);
        s->done = std::move(done);
        s->limit = limit;
        stretches.push_back(std::move(s));
        return *this;
    }
};

// A finger on the ground plane that steers whatever follows its movement: each
// frame it moves a little along `towards()`, so the dragged thing closes in.
struct GroundFinger {
    Vector3 point{0.0f};
    Vector2 Step(const Vector3& towards, float most = 0.08f) {
        Vector3 d(towards.x, 0, towards.z);
        const float len = glm::length(d);
        if (len > most) d *= most / len;
        point += d;
        return LevelRun::ScreenOf(point);
    }
};

inline Vector3 Flat(const Vector3& v) { return {v.x, 0, v.z}; }

inline Vector3 CauldronCentre() {
    auto level = Level::current;
    return level && level->cauldronPivot ? level->cauldronPivot->position() : Vector3(0.0f);
}

// The bottle: tapped, then dragged over the pour area and held there until it has poured.
inline void Pour(LevelRun& run, IngredientBase& ingredient) {
    engine::Ref<PourIngredient> bottle(dynamic_cast<PourIngredient*>(&ingredient));
    auto finger = std::make_shared<GroundFinger>();
    finger->point = Flat(ingredient.transform()->position());
    auto area = [] {
        auto level = Level::current;
        return level && level->pourArea ? Flat(level->pourArea->position()) : CauldronCentre();
    };
    Gesture(run)
        .Tap(ingredient)
        .Hold([bottle, finger, area] { return finger->Step(bottle ? area() - Flat(bottle->wantedPos) : Vector3(0)); },
              [bottle] { return !bottle || bottle->donePouring; }, kPatience * 2)
        .Frames(false, Middle, 1)
        .Start();
}

// The vial: tapped, dragged to the cauldron's middle, then scooped by downward drags until done.
inline void Scoop(LevelRun& run, IngredientBase& ingredient) {
    engine::Ref<ScoopIngredient> vial(dynamic_cast<ScoopIngredient*>(&ingredient));
    auto finger = std::make_shared<GroundFinger>();
    finger->point = Flat(ingredient.transform()->position());
    Gesture g(run);
    g.Tap(ingredient)
        .Hold([vial, finger] { return finger->Step(vial ? CauldronCentre() - Flat(vial->wantedPos) : Vector3(0)); },
              [vial] { return !vial || vial->scoopState != ScoopIngredient::ScoopState::Drag; })
        .Wait([vial] { return !vial || vial->scoopState == ScoopIngredient::ScoopState::Scoop; });
    const int scoops = vial ? vial->totalScoops : 0;
    for (int k = 0; k < scoops; ++k) {
        // From high on the screen downwards, until the spoon tips its load and finishes alone.
        auto y = std::make_shared<float>(0.0f);
        g.Hold(
             [y] {
                 if (*y <= 0) *y = 0.8f * ScreenHeight();
                 *y -= 0.015f * ScreenHeight();
                 return Vector2(engine::Screen::width() * 0.5f, std::max(*y, 0.1f * ScreenHeight()));
             },
             [vial] { return !vial || vial->autoPlay; }, 120)
            .Wait([vial, k] { return !vial || vial->scoopCount > k; });
    }
    g.Start();
}

// Mortar and pestle: tapped, then the finger held down until the crushing is over.
inline void Mortar(LevelRun& run, IngredientBase& ingredient) {
    engine::Ref<MortarIngredient> mortar(dynamic_cast<MortarIngredient*>(&ingredient));
    using State = MortarIngredient::MortarState;
    Gesture(run)
        .Tap(ingredient)
        .Wait([mortar] { return !mortar || (mortar->mortarState == State::Mortar && mortar->enabled()); })
        .Hold([] { return LevelRun::ScreenOf(CauldronCentre()); },
              [mortar] { return !mortar || mortar->progress > 1; })
        .Frames(false, Middle, 1)
        .Start();
}

// The melting pot: tapped, then held low over its burner (dragged down to height 3) until melted.
inline void Melt(LevelRun& run, IngredientBase& ingredient) {
    engine::Ref<MeltIngredient> pot(dynamic_cast<MeltIngredient*>(&ingredient));
    auto at = std::make_shared<Vector2>(Middle());
    Gesture(run)
        .Tap(ingredient)
        .Wait([pot] { return !pot || (pot->meltState == MeltIngredient::MeltState::Melt && pot->enabled()); })
        .Hold(
            [pot, at] {
                if (pot && pot->rb && pot->rb->position().y > 2.9f) at->y -= 0.01f * ScreenHeight();
                return *at;
            },
            [pot] { return !pot || !pot->enabled(); })
        .Frames(false, Middle, 1)
        .Start();
}

// The grater: tapped, then rubbed from side to side until grated away.
inline void Grate(LevelRun& run, IngredientBase& ingredient) {
    engine::Ref<GrateIngredient> grate(dynamic_cast<GrateIngredient*>(&ingredient));
    auto frame = std::make_shared<int>(0);
    Gesture(run)
        .Tap(ingredient)
        .Wait([grate] { return !grate || (grate->grateState == GrateIngredient::GrateState::Grating && grate->enabled()); })
        .Hold(
            [frame] {
                // A triangle wave of 16 frames, 0.035 screen heights a frame: a stroke within the grater.
                const int k = (*frame)++ % 16;
                const float offset = (k < 8 ? k : 16 - k) - 4.0f;
                return Middle() + Vector2(offset * 0.035f * ScreenHeight(), 0);
            },
            [grate] { return !grate || !grate->enabled(); })
        .Frames(false, Middle, 1)
        .Start();
}

// Cutting: tapped, then the finger held while the knife chops its strokes.
inline void Cut(LevelRun& run, IngredientBase& ingredient) {
    engine::Ref<CuttingIngredient> cutting(dynamic_cast<CuttingIngredient*>(&ingredient));
    using State = CuttingIngredient::CuttingState;
    Gesture(run)
        .Tap(ingredient)
        .Wait([cutting] { return !cutting || cutting->cuttingState == State::Cutting; })
        .Hold(Middle, [cutting] { return !cutting || cutting->cuttingState != State::Cutting; })
        .Frames(false, Middle, 1)
        .Start();
}

// Every minigame kind's driver, by the ingredient class the tray reports.
inline void AddAll(LevelRun& run) {
    run.drivers["PourIngredient"] = Pour;
    run.drivers["ScoopIngredient"] = Scoop;
    run.drivers["MortarIngredient"] = Mortar;
    run.drivers["MeltIngredient"] = Melt;
    run.drivers["GrateIngredient"] = Grate;
    run.drivers["CuttingIngredient"] = Cut;
}

// Plays the named ingredients in turn, whatever the run would have taken first.
inline void FollowPlan(LevelRun& run, std::vector<std::string> names) {
    auto plan = std::make_shared<std::deque<std::string>>(names.begin(), names.end());
    const std::map<std::string, LevelRun::Driver> own = run.drivers;
    for (const auto& [kind, driver] : own)
        run.drivers[kind] = [own, plan](LevelRun& r, IngredientBase& picked) {
            IngredientBase* target = &picked;
            if (!plan->empty()) {
                auto level = Level::current;
                if (level && level->groupedIngredients)
                    for (const auto& i : level->groupedIngredients->ingredients)
                        if (i && i->gameObject()->name() == plan->front()) target = i.Get();
                plan->pop_front();
            }
            const auto driver = own.find(GroupedIngredients::KindOf(*target));
            ASSERT_NE(driver, own.end()) << GroupedIngredients::KindOf(*target);
            driver->second(r, *target);
        };
}

} // namespace minigame_drivers
