// The mortar and pestle: crushing on scripted holds, the chunk tree, the trip
// over the cauldron and back, and rigs that miss a part.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Collision.h"
#include "engine/platform/Haptics.h"
#include "minigames/MortarBreakable.h"
#include "minigames/MortarIngredient.h"
#include "minigames/WaterBouancy.h"
#include "tests/minigames/KitchenFixture.h"

using namespace engine;

namespace {

// Tests here take a set from the tray, grab it, and press, move and lift the finger one frame at a
// time while reading the mortar's state between steps. The order matters: Fresh makes the set,
// GrabAndWait brings it to the crushing state, and Hold and Lift count only after that.
// MortarIngredient::isCrushing and the list of awake chunks are static and outlive a set, so they
// are put back around the tests. The chunk tests build on this fixture but call the collision
// handlers directly, with no finger.
class MortarTest : public kitchen::KitchenTest {
protected:
    void SetUp() override {
        KitchenTest::SetUp();
        Fresh();
    }
    // A new set on the tray, in place of the last one.
    void Fresh() {
        // The step gives the destroyed slot a frame to go before the new set is made, so the two
        // do not share the scene.
        if (trayslot) Destroy(trayslot.Get());
        tw.Step();
        // The flag is static: a set destroyed in the middle of a hold would otherwise leave it on
        // for the next one.
        MortarIngredient::isCrushing = false;
        released = completed = 0;
        set = FromTray("Mandrake");
        mortar = set->GetComponent<MortarIngredient>();
        ASSERT_TRUE(mortar);
        ASSERT_TRUE(mortar->isWired()) << tw.log.Dump();
    }
    void TearDown() override {
        MortarIngredient::isCrushing = false;
        MortarBreakable::ClearAwakables();
        KitchenTest::TearDown();
    }

    // Grabs the set and steps until the pestle hangs over the bowl, ready to crush.
    void GrabAndWait() {
        // The first callback counts the set being handed back, the second its finished run, so a
        // test can tell the two endings apart.
        mortar->GrabIngredient([this] { ++released; }, [this] { ++completed; });
        // An ASSERT inside a helper leaves only the helper. If the pestle does not get there
        // within 200 frames the failure is recorded, but the calling test carries on.
        ASSERT_TRUE(tw.StepUntil([&] { return mortar->mortarState == MortarIngredient::MortarState::Mortar; }, 200));
        tw.Step();
    }
    Vector2 OverBowl() { return ScreenAt(mortar->bowlRb->position()); }

    // Presses over the bowl and holds for that many frames after the press.
    void Hold(int frames) {
        // The press takes a step of its own and adds no progress, so Hold(95) yields 95 frames of
        // crushing, not 96.
        Press(OverBowl());
        tw.Step();
        tw.Step(frames);
    }
    void Lift() {
        Release(OverBowl());
        tw.Step();
    }
    // Tells the mortar's stage, not the finger's: it stays true between two presses, and turns
    // false once the crushing is done. The static isCrushing flag is the one that goes with the
    // finger.
    bool crushing() const { return mortar->mortarState == MortarIngredient::MortarState::Mortar; }

    Ref<GameObject> set;
    Ref<MortarIngredient> mortar;
    int released = 0, completed = 0;
};

TEST_F(MortarTest, ThreeSecondsOfHoldingFinishTheCrushingAndShortHoldsAddUp) {
    struct Case {
        const char* what;
        std::vector<int> holds; // held frames (1/32 s) of each press
        bool done;
    };
    // A frame adds 1/96 of progress (1/32 s out of 3 s). So 95 frames reach 0.990 and 97 reach
    // 1.010; three holds of 24 make 72/96 = 0.75, and four of 25 would make 100/96. Exactly 96 is
    // left out, since rounding would decide it.
    const Case cases[] = {
        {"a hold just short of 3 s", {95}, false},
        {"a hold just past 3 s", {97}, true},
        {"three quarter-second holds", {24, 24, 24}, false},
        {"four holds of 25 frames (3.125 s)", {25, 25, 25, 25}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        GrabAndWait();
        for (int frames : c.holds) {
            Hold(frames);
            Lift();
        }
        EXPECT_EQ(!crushing(), c.done) << "progress " << mortar->progress;
        if (c.done) {
            EXPECT_GT(mortar->progress, 1.0f);
            // The first frame past 1 is the 97th, at 97/96, so the limit of 98/96 leaves one frame
            // for rounding. The four holds of 25 must stop there too, in their last hold, rather
            // than run on to 100/96.
            EXPECT_LT(mortar->progress, 1.0f + 2.0f / 96.0f) << "it stops on the first frame past 1";
            EXPECT_FALSE(MortarIngredient::isCrushing);
        } else {
            EXPECT_LE(mortar->progress, 1.0f);
        }
    }
}

// Watches 60 frames of one hold and notes the progress at every light tap, so the spacing is
// measured in progress rather than in time.
TEST_F(MortarTest, HapticTapsWaitAFifthOfASecondThenFollowTheProgress) {
    GrabAndWait();
    Haptics::ClearHistory();
    Press(OverBowl());
    tw.Step();
    std::vector<float> tapProgress;
    float firstTapPressTime = -1;
    for (int i = 0; i < 60; ++i) {
        // Only entries added by this step are looked at, which ties a tap to the pressTime and
        // progress of its own frame.
        const size_t before = Haptics::history().size();
        tw.Step();
        for (size_t k = before; k < Haptics::history().size(); ++k)
            if (Haptics::history()[k].tap == HapticType::LightImpact) {
                if (tapProgress.empty()) firstTapPressTime = mortar->pressTime;
                tapProgress.push_back(mortar->progress);
            }
    }
    ASSERT_GE(tapProgress.size(), 10u);
    EXPECT_GT(firstTapPressTime, 0.2f);
    EXPECT_LE(firstTapPressTime, 0.2f + 1.0f / 32.0f) << "the first tap comes as soon as 0.2 s have passed";
    // Taps can come only on a frame, so a gap may overshoot its 0.05 by up to one frame's
    // progress, 1/96 or about 0.0104. The widest gap allowed is then about 0.0604, which is five
    // whole frames, and 60 frames leave room for the ten taps asked for above.
    const float perFrame = (1.0f / 32.0f) / 3.0f;
    for (size_t i = 1; i < tapProgress.size(); ++i) {
        const float gap = tapProgress[i] - tapProgress[i - 1];
        EXPECT_GE(gap, 0.025f - 1e-5f) << i;
        EXPECT_LE(gap, 0.05f + perFrame + 1e-5f) << i;
    }
}

TEST_F(MortarTest, DustBurstsOncePerPoundAndAReleaseRearmsIt) {
    GrabAndWait();
    auto dust = mortar->breakingFXDust;
    auto debris = mortar->breakingFXDebris;
    // Long-lived particles, so every burst shows in full in the counts.
    dust->main.startLifetime = MinMaxFloat(100.0f);
    debris->main.startLifetime = MinMaxFloat(100.0f);
    // Frames (counted from the press) on which a burst came.
    auto burstsDuring = [&](int frames) {
        // Counts are taken before and after each step. As no particle dies in the meantime, the
        // difference is exactly what that frame emitted.
        std::vector<int> at;
        for (int i = 1; i <= frames; ++i) {
            const int d = dust->particleCount(), b = debris->particleCount();
            tw.Step();
            if (dust->particleCount() > d) {
                at.push_back(i);
                EXPECT_EQ(dust->particleCount() - d, 25) << "frame " << i;
                EXPECT_EQ(debris->particleCount() - b, 12) << "frame " << i;
            }
        }
        return at;
    };
    Press(OverBowl());
    tw.Step();
    // 0.1125 s is reached on the fourth frame (0.125 s), then every 24 frames (0.75 s).
    EXPECT_EQ(burstsDuring(60), (std::vector<int>{4, 28, 52}));
    Lift();
    Press(OverBowl());
    tw.Step();
    // Had the old rhythm carried on, its next burst would come at held frame 76, which is 16
    // frames into this press and outside the ten watched. A burst on frame 4 therefore proves the
    // restart.
    EXPECT_EQ(burstsDuring(10), (std::vector<int>{4})) << "a new press starts the rhythm again";
}

// The bursts are ground powder: they rise a little and settle inside the bowl,
// in the crushed ingredient's own colour, never out over the table.
TEST_F(MortarTest, PoundingBurstsStayInTheBowlInTheIngredientsColour) {
    // The bowl's inside reaches 1 from its centre and its rim stands 1.3 above
    // its foot (tools_gen/level_data/rig_mortar.py).
    constexpr float kInnerRadius = 1.0f, kRim = 1.3f, kJustAbove = 1.0f;
    for (const char* name : {"Mandrake", "RubyDust"}) {
        SCOPED_TRACE(name);
        // The same replacement as in Fresh, repeated here because the ingredient differs from one
        // pass to the next.
        if (trayslot) Destroy(trayslot.Get());
        tw.Step();
        set = FromTray(name);
        mortar = set->GetComponent<MortarIngredient>();
        ASSERT_TRUE(mortar && mortar->isWired()) << tw.log.Dump();
        GrabAndWait();
        const auto look = mortar->ingredientTextureId.ingredientTexture();
        ASSERT_NE(look.name, "Error");
        for (ParticleSystem* ps : {mortar->breakingFXDust.Get(), mortar->breakingFXDebris.Get()}) {
            SCOPED_TRACE(ps->owner()->name());
            // Both ends of the colour range are checked; a colour blended between two ends within
            // 0.3 of the ingredient's is within 0.3 as well.
            for (const Color& c : {ps->main.startColor.colorMin, ps->main.startColor.colorMax}) {
                EXPECT_NEAR(c.r, look.diffuse.r, 0.3f);
                EXPECT_NEAR(c.g, look.diffuse.g, 0.3f);
                EXPECT_NEAR(c.b, look.diffuse.b, 0.3f);
            }
        }
        // Two whole pounds held, then the release and long enough for the last
        // burst to die out.
        const Vector3 bowl = mortar->bowlRb->position();
        Press(OverBowl());
        tw.Step();
        int seen = 0;
        float widest = 0, highest = -1e9f, lowest = 1e9f;
        for (int i = 1; i <= 90; ++i) {
            // The release is queued before the 50th step, so 49 frames are held: bursts fall on
            // frames 4 and 28, and the one due on 52 does not come. The other 41 frames, about 1.3
            // s, let the powder fly and settle.
            if (i == 50) Release(OverBowl());
            tw.Step();
            ASSERT_LT(Distance(mortar->bowlRb->position(), bowl), 1e-3f) << "the bowl stays put while crushing";
            for (ParticleSystem* ps : {mortar->breakingFXDust.Get(), mortar->breakingFXDebris.Get()}) {
                for (const Particle& p : ps->particles()) {
                    // Measured from the bowl's position saved before the press, which is why the
                    // bowl is checked for staying put on every frame.
                    const Vector3 at = ps->WorldPosition(p) - bowl;
                    widest = std::max(widest, std::sqrt(at.x * at.x + at.z * at.z));
                    highest = std::max(highest, at.y);
                    lowest = std::min(lowest, at.y);
                    ++seen;
                }
            }
        }
        // With no particle seen, the three limits below would pass on their starting values, so
        // this check gives them their meaning.
        EXPECT_GT(seen, 0) << "the pounds did burst";
        EXPECT_LE(widest, kInnerRadius);
        EXPECT_LE(highest, kRim + kJustAbove);
        EXPECT_GE(lowest, 0.0f) << "nothing sinks through the bowl's foot";
        Lift();
    }
}

TEST_F(MortarTest, ThePestleStaysWithinReachOfTheBowlsCentre) {
    // The slanted direction tells a round limit from a square one: holding each axis to 0.9 on its
    // own would let the pestle out to about 1.27.
    const Vector3 directions[] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}, {0.7f, 0, 0.7f}};
    for (const Vector3& dir : directions) {
        SCOPED_TRACE(testing::Message() << "towards " << dir.x << ", " << dir.z);
        // Forty frames of holding add about 0.42 of progress. On one shared set the third
        // direction would finish the crushing, so every direction starts anew.
        Fresh();
        GrabAndWait();
        const Vector3 bowl = mortar->bowlRb->position();
        Press(ScreenAt(bowl));
        tw.Step();
        float farthest = 0;
        for (int i = 1; i <= 40; ++i) {
            // The finger ends about 10 units from the bowl, far past the pestle's reach of 0.9.
            MoveTo(ScreenAt(bowl + dir * (0.25f * i)));
            tw.Step();
            const Vector3 off = mortar->pestle->position() - bowl;
            farthest = std::max(farthest, std::sqrt(off.x * off.x + off.z * off.z));
            const Vector3 want = mortar->wantedPos - bowl;
            // The wanted place is checked on every frame as well as the pestle itself, since a
            // pestle lagging behind its target could hide a target that is out of reach.
            ASSERT_LE(std::sqrt(want.x * want.x + want.z * want.z), 0.9f + 1e-4f) << "frame " << i;
        }
        Lift();
        EXPECT_GT(farthest, 0.85f) << "the pestle does follow the finger out";
        EXPECT_LE(farthest, 0.9f + 1e-3f);
    }
}

TEST_F(MortarTest, TheWholeRunEndsOnTheTrayAndLeavesOnlyWhatMissedTheLiquid) {
    const auto rootsBefore = kitchen::RootNames();
    // Held from before the run so that the test can see, through references that turn false, that
    // both objects were destroyed.
    auto pestle = mortar->pestle->gameObject();
    auto bowl = mortar->bowlRb->gameObject();
    GrabAndWait();
    EXPECT_TRUE(TrayOut());
    EXPECT_TRUE(bowl->activeSelf()) << "the bowl shows from the grab on";
    // Hold with a stirring finger until the crushing is done.
    Press(OverBowl());
    tw.Step();
    for (int i = 0; i < 200 && crushing(); ++i) {
        // The finger circles at 0.6 from the centre, inside the pestle's reach of 0.9, so the
        // pestle sweeps over the chunks instead of resting at its limit.
        MoveTo(ScreenAt(mortar->bowlRb->position() + Vector3(0.6f * std::sin(i * 0.4f), 0, 0.6f * std::cos(i * 0.4f))));
        tw.Step();
    }
    Lift();
    ASSERT_FALSE(crushing());
    // A copy, taken before the trip over the cauldron: the chunks that missed the liquid are
    // looked up in it at the end, whatever the shared list holds by then.
    const auto loose = MortarBreakable::awakeBreakables;
    EXPECT_GT(loose.size(), 1u) << "the pestle broke the whole ingredient into chunks";
    ASSERT_TRUE(tw.StepUntil([&] { return completed == 1; }, 60 * 32)) << tw.log.Dump();
    EXPECT_EQ(released, 0);
    EXPECT_FALSE(TrayOut()) << "the tray is back on the table";
    EXPECT_TRUE(mortar->isDone);
    EXPECT_EQ(set->transform()->parent().Get(), trayslot->transform().Get()) << "back in its tray slot";
    EXPECT_FALSE(set->GetComponent<Collider>()->enabled()) << "an ended ingredient takes no more taps";
    // The pestle and bowl are looked at one frame after completion, which lets their destruction
    // take effect.
    tw.Step();
    EXPECT_FALSE(pestle) << "the pestle is destroyed once it has slid away";
    EXPECT_FALSE(bowl);

    std::set<GameObject*> registered;
    for (auto& go : inCauldron) {
        ASSERT_TRUE(go);
        EXPECT_TRUE(registered.insert(go.Get()).second) << go->name() << " registered twice";
    }
    EXPECT_FALSE(inCauldron.empty()) << "chunks reached the liquid";
    EXPECT_EQ(Splashes().size(), 1u) << "one splash per minigame";
    EXPECT_EQ(toDelete.size(), 1u);
    Stir();
    EXPECT_EQ(kitchen::RootNames(), rootsBefore) << "nothing is left at the scene root";
    for (auto& chunk : loose) {
        // Chunks that are gone by now leave an empty reference; the checks below are for those
        // still in the scene.
        if (!chunk) continue;
        EXPECT_EQ(chunk->transform()->parent().Get(), level->transform().Get());
        EXPECT_LT(chunk->transform()->position().y, kitchen::kLiquid.y + 2) << "only chunks that missed stay";
        EXPECT_FALSE(registered.count(chunk->gameObject().Get()));
    }
}

// Works on the chunk tree alone. The whole ingredient is woken by hand and isCrushing is switched
// on in place of a finger, so a test decides exactly which contacts arrive and in what order.
class MortarChunksTest : public MortarTest {
protected:
    void SetUp() override {
        MortarTest::SetUp();
        root = mortar->breakable;
        // Emptied first, so that the awake list holds just what the test wakes and its size can be
        // compared with the number of children.
        MortarBreakable::ClearAwakables();
        root->WakeUp(Vector3(0.0f), Vector3(0.0f));
        MortarIngredient::isCrushing = true;
    }
    static Collision Contact(const char* tag) {
        Collision c;
        c.tag = tag;
        return c;
    }
    Ref<MortarBreakable> root;
};

TEST_F(MortarChunksTest, ChunksBreakOnCountedContactsAndOnlyThePestleBreaksThem) {
    EXPECT_EQ(root->hitsToBreak, 1);
    for (auto& child : root->children) {
        EXPECT_FALSE(child->gameObject()->activeSelf()) << "a chunk waits hidden inside its parent";
        EXPECT_GE(child->hitsToBreak, 1);
        EXPECT_LE(child->hitsToBreak, 2);
    }
    root->OnCollisionEnter(Contact("Pestle"));
    ASSERT_TRUE(root->didBreak) << "the whole ingredient breaks at the pestle's first touch";
    EXPECT_FALSE(root->gameObject()->activeSelf());
    // Equal sizes mean the children have joined the list and the broken parent has left it.
    EXPECT_EQ(MortarBreakable::awakeBreakables.size(), root->children.size());

    struct Case {
        int hits;
        std::vector<const char*> contacts;
        std::vector<bool> brokenAfter;
        bool crushing;
    };
    // Any contact counts down while crushing, but the break itself waits for the pestle. With 2
    // hits, an untagged contact leaves 1 and the pestle then breaks the chunk; with 1 hit, two
    // untagged contacts use up the count and the chunk still holds until the pestle comes.
    const Case cases[] = {
        {1, {"Pestle"}, {true}, true},
        {2, {"Pestle", "Pestle"}, {false, true}, true},
        {2, {"Untagged", "Pestle"}, {false, true}, true},
        {1, {"Untagged", "Untagged", "Pestle"}, {false, false, true}, true},
        {1, {"Pestle", "Pestle"}, {false, false}, false},
    };
    auto chunk = root->children[0];
    for (const Case& c : cases) {
        // One chunk serves all the cases, and breaking marks it and hides it, so its state is
        // restored before each.
        chunk->didBreak = false;
        chunk->hitsToBreak = c.hits;
        chunk->gameObject()->SetActive(true);
        MortarIngredient::isCrushing = c.crushing;
        for (size_t i = 0; i < c.contacts.size(); ++i) {
            chunk->OnCollisionEnter(Contact(c.contacts[i]));
            EXPECT_EQ(chunk->didBreak, c.brokenAfter[i])
                << c.hits << " hits, contact " << i << " (" << c.contacts[i] << ")";
        }
        if (!c.crushing) {
            EXPECT_EQ(chunk->hitsToBreak, c.hits) << "contacts with the finger up are not counted";
        }
    }
    auto bit = chunk->children[0];
    bit->hitsToBreak = 1;
    // The last case left the flag off. With it on and one hit to go, having no children is the
    // only thing left that can keep this chunk whole.
    MortarIngredient::isCrushing = true;
    bit->OnCollisionEnter(Contact("Pestle"));
    EXPECT_FALSE(bit->didBreak) << "a chunk with nothing inside never breaks";
}

TEST_F(MortarChunksTest, ChildrenTakeTheBreakingChunksMotion) {
    root->rb->SetIsKinematic(false);
    // The values differ from axis to axis and the two vectors from each other, so a swapped or
    // dropped component would show.
    root->rb->SetVelocity({1, -2, 0.5f});
    root->rb->SetAngularVelocity({0, 3, 0});
    root->OnCollisionEnter(Contact("Pestle"));
    for (auto& child : root->children) {
        EXPECT_EQ(child->rb->velocity(), Vector3(1, -2, 0.5f));
        EXPECT_EQ(child->rb->angularVelocity(), Vector3(0, 3, 0));
        EXPECT_EQ(child->transform()->parent().Get(), set->transform().Get()) << "loose chunks ride in the mortar";
    }
}

TEST_F(MortarChunksTest, LockingDropsTheBodiesAndReleasingAddsFreshOnesAtRest) {
    root->OnCollisionEnter(Contact("Pestle"));
    // Set moving on purpose: the zero velocity found after the release then shows that the motion
    // was not carried over.
    for (auto& c : root->children) c->rb->SetVelocity({0, -3, 0});
    MortarBreakable::ToggleAwakeBreakablesLock(true);
    tw.Step();
    for (auto& c : root->children) {
        EXPECT_FALSE(c->GetComponent<Rigidbody>());
        EXPECT_FALSE(c->rb);
    }
    // The new bodies are examined with no step in between, before gravity or a collision could
    // change their velocity.
    MortarBreakable::ToggleAwakeBreakablesLock(false);
    for (auto& c : root->children) {
        auto body = c->GetComponent<Rigidbody>();
        ASSERT_TRUE(body);
        // The chunk keeps its own reference to its body, which must follow the replacement and not
        // stay empty from the lock.
        EXPECT_EQ(body.Get(), c->rb.Get());
        EXPECT_FALSE(body->isKinematic());
        EXPECT_EQ(body->velocity(), Vector3(0.0f));
        EXPECT_EQ(body->angularVelocity(), Vector3(0.0f));
        EXPECT_EQ(body->drag(), 0.0f);
        EXPECT_EQ(c->transform()->parent().Get(), level->transform().Get());
        EXPECT_TRUE(c->waterBouancy->enabled()) << "it floats from now on";
    }
}

TEST_F(MortarChunksTest, OneSplashPerMinigameAndEveryChunkRegisteredOnce) {
    root->OnCollisionEnter(Contact("Pestle"));
    // The second round stands for another minigame: after ClearAwakables the same chunks are woken
    // and hit the water again, and must bring one splash again, not none and not one per chunk.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        inCauldron.clear();
        toDelete.clear();
        if (round == 1) {
            MortarBreakable::ClearAwakables();
            for (auto& c : root->children) c->WakeUp(Vector3(0.0f), Vector3(0.0f));
        }
        for (auto& c : root->children) c->OnHitWater();
        const auto splashes = Splashes();
        ASSERT_EQ(splashes.size(), 1u);
        EXPECT_EQ(splashes[0], root->children.size()) << "the splash follows every loose chunk";
        EXPECT_EQ(toDelete.size(), 1u);
        EXPECT_EQ(inCauldron.size(), root->children.size());
    }
}

TEST_F(MortarTest, EndingWithoutATapColliderStillEnds) {
    // Removed at once, so EndedIngredient meets the missing collider without a step in between.
    DestroyImmediate(set->GetComponent<Collider>().Get());
    // Set directly because the set is not grabbed here, and GrabIngredient is where the other
    // tests hand over this callback.
    mortar->onComplete = [this] { ++completed; };
    mortar->EndedIngredient();
    EXPECT_TRUE(mortar->isDone);
    EXPECT_EQ(completed, 1);
}

TEST_F(MortarTest, ARigMissingAPartIsNamedAndStaysOnTheTray) {
    for (const char* kind : {"Mandrake", "SunWax", "DragonScale"}) {
        auto whole = Resources::LoadTemplate(std::string("Ingredients/") + kind)->GetComponent<IngredientBase>();
        EXPECT_EQ(whole->RigProblem(), "") << kind << ": the shipped rigs have every part";
    }
    const char* parts[] = {"pestle", "bowlCollider", "bowlRb", "sphereCollider", "ingredientRb",
                           "bowlBoxCollider", "lidCollider", "breakingFXDust", "breakingFXDebris"};
    for (const char* part : parts) {
        SCOPED_TRACE(part);
        auto tmpl = Resources::LoadTemplate("Ingredients/Mandrake");
        auto holder = GameObject::Create("Held");
        // The holder is inactive while the copy is made, so a part can be taken away before the
        // copy first becomes active; switching the holder on further down is what starts it.
        holder->SetActive(false);
        auto copy = Instantiate(*tmpl, holder->transform(), false);
        auto m = copy->GetComponent<MortarIngredient>();
        const std::string name = part;
        // One name matches in each pass, so a single part is missing and the problem text must
        // name that very part.
        if (name == "pestle") m->pestle = {};
        if (name == "bowlCollider") m->bowlCollider = {};
        if (name == "bowlRb") m->bowlRb = {};
        if (name == "sphereCollider") m->sphereCollider = {};
        if (name == "ingredientRb") m->ingredientRb = {};
        if (name == "bowlBoxCollider") m->bowlBoxCollider = {};
        if (name == "lidCollider") m->lidCollider = {};
        if (name == "breakingFXDust") m->breakingFXDust = {};
        if (name == "breakingFXDebris") m->breakingFXDebris = {};
        // The catalogue's start-up check logs this, once, for the template.
        const std::string problem = m->RigProblem();
        EXPECT_NE(problem.find("missing its scene wiring"), std::string::npos) << problem;
        EXPECT_NE(problem.find(name), std::string::npos) << problem;
        // Cleared just before the copy starts, so the count below covers the copy's own start and
        // nothing logged earlier.
        tw.log.Clear();
        holder->SetActive(true);
        EXPECT_FALSE(m->isWired());
        EXPECT_EQ(tw.log.CountContaining("missing its scene wiring"), 0) << "named once, at start-up, not per copy";
        int back = 0;
        const Vector3 at = copy->transform()->position();
        m->GrabIngredient([&] { ++back; }, [] { FAIL() << "a rig without its parts never ends"; });
        tw.Step(40);
        // Exactly one call over 40 frames: the set is handed back, and not again on later frames.
        EXPECT_EQ(back, 1) << "the tray takes it back";
        EXPECT_EQ(m->mortarState, MortarIngredient::MortarState::Wait);
        // Compared exactly, without a tolerance: a rig that is refused must not move at all.
        EXPECT_EQ(copy->transform()->position(), at);
        Destroy(holder.Get());
        tw.Step();
    }
}

} // namespace
