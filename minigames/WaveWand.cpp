/*
 * Turns finger movement into wand movement, and time spent holding into wave progress. StartWave
 * must run first: until it sets started, both updates return at once. FixedUpdate reads the
 * pointer, works out the wanted pose and raises currentProgressWanted; Update eases the shown
 * progress towards that, fires the strikes as thresholds are passed and ends the step. Progress
 * depends on how long the finger is held, not on how far it moves.
 */
#include "minigames/WaveWand.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quat.h"
#include "engine/render/Screen.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/GameManager.h"
#include "framework/HapticFeedback.h"
#include "framework/RayCastUtil.h"
#include "framework/RoutineHelper.h"
#include "level/BubbleObject.h"
#include "level/Cauldron.h"
#include "level/Level.h"
#include "level/LevelAssets.h"
#include "level/MagicManual.h"
#include "level/MeshAssets.h"
#include "level/UI_Ingame.h"
#include "level/WandMagic.h"
#include "minigames/Liquid.h"
#include "screens/CanvasController.h"
#include "screens/FeedbackManager.h"
#include "screens/UI_Tutorial.h"

BREW_REGISTER_COMPONENT(WaveWand)

namespace {

using WandKey = WandAnimation::IngredientPosition;

engine::Ref<UI_Tutorial> Tutorials() { return CanvasController::GetOverlay<UI_Tutorial>(); }

// Covers inactive children too. Switching off only stops new particles, so those already out fade
// by themselves. This runs on each held physics step, hence Play only for a system that is not yet
// playing.
void SetEmission(const engine::Ref<engine::ParticleSystem>& ps, bool on) {
    if (!ps) return;
    for (auto& p : ps->GetComponentsInChildren<engine::ParticleSystem>(true)) {
        p->emission.enabled = on;
        if (on && !p->isPlaying()) p->Play(false);
    }
}

} // namespace

void WaveWand::VisitFields(engine::FieldVisitor& v) {
    v("sensitivity", sensitivity);
    v("maxRadiusX", maxRadiusX);
    v("maxRadiusY", maxRadiusY);
}

float WaveWand::ReadWaveProgress() const {
    return animatorHoldsProgress ? anim->GetFloat(kWaveProgress) : waveProgress;
}

void WaveWand::WriteWaveProgress(float value) {
    waveProgress = value;
    if (animatorHoldsProgress) anim->SetFloat(kWaveProgress, value);
}

// Expects a freshly added component: the strike count and the progress totals are not reset here.
// started is set near the end, once the pose, the effects and the callback are in place.
void WaveWand::StartWave(std::function<void()> complete) {
    anim = GetComponent<engine::Animator>();
    if (!anim) {
        anim = gameObject()->AddComponent<engine::Animator>();
        auto* assets = LevelAssets::Instance();
        if (assets && assets->waveWandAnimController)
            anim->SetController(assets->waveWandAnimController->shared_from_this());
    }
    // Without the parameter the wave still runs and ends; it only shows no swing.
    animatorHoldsProgress = anim && anim->HasParameter(kWaveProgress);
    if (!animatorHoldsProgress)
        engine::Log::Warning("WaveWand: the wand's animator has no \"WaveProgress\"; the wave is not animated");
    waveProgress = 0;
    WriteWaveProgress(0);
    if (anim) anim->SetEnabled(true);

    ingame = CanvasController::GetPanel<UI_Ingame>();
    onComplete = std::move(complete);
    rb = GetComponent<engine::Rigidbody>();

    // startPos becomes the centre of the wand's range: FixedUpdate limits sideways and vertical
    // travel to maxRadiusX and maxRadiusY around it.
    if (auto pose = Level::current ? Level::current->WandTarget(WandKey::WavePosition) : engine::Ref<engine::Transform>()) {
        startPos = wantedPos = pose->position();
        wantedRot = pose->rotation();
    } else {
        startPos = wantedPos = transform()->position();
        wantedRot = transform()->rotation();
        engine::Log::Warning("WaveWand: the level has no wave pose; the wand waves where it stands");
    }

    const auto pivot = transform()->Find("WandPivot");
    auto* meshes = MeshAssets::Instance();
    if (meshes && meshes->wandSpark) {
        auto sparks = engine::Instantiate(*meshes->wandSpark.Get(), pivot ? pivot : transform());
        sparks->transform()->SetLocalPosition(engine::Vector3(0, 0, 1));
        wandSparks = sparks->GetComponentInChildren<engine::ParticleSystem>(true);
        SetPSColorsToMatchCauldron(*sparks);
    }
    if (auto magic = GetComponentInChildren<WandMagic>(true)) magicFX = magic->GetComponent<engine::ParticleSystem>();
    if (magicFX)
        SetPSColorsToMatchCauldron(*magicFX->gameObject());
    else
        engine::Log::Warning("WaveWand: the wand has no WandMagic effect; it waves without its magic");

    if (auto gm = GameManager::Instance()) gm->MiniLevelStarted("tap wand");
    started = true;
    SetEnabled(true);
}

void WaveWand::SetPSColorsToMatchCauldron(engine::GameObject& g) {
    auto cauldron = Level::current ? Level::current->cauldron : engine::Ref<Cauldron>();
    if (!cauldron) return;
    for (auto& ps : g.GetComponentsInChildren<engine::ParticleSystem>(true)) ps->main.startColor.SetColor(cauldron->vfxColor);
}

void WaveWand::PlayWandSparks() {
    if (wandSparks) wandSparks->Play();
    FeedbackManager::CameraShake3D(0.25f, 0.1f, 5, false);
    HapticFeedback::MediumImpact();
}

void WaveWand::SetMagicEmission(bool on) {
    SetEmission(magicFX, on);
}

void WaveWand::FixedUpdate() {
    if (!started) return;
    const float dt = engine::Time::fixedDeltaTime();
    // Speed decays on every step and a held finger adds 3 * dt, so it levels off at 20 * dt. With
    // a 0.02 s step that is 0.4 per second, or roughly 2.6 s of holding to pass 1; letting go at
    // full speed adds only about 0.045 more.
    currentProgressSpeed *= 0.85f;
    const engine::Vector3 pointer = engine::Input::mousePosition();
    const bool held = RayCastUtil::IsMouseHold();
    if (!isPressing) {
        // A finger already down counts as well, because the frame of the press can fall between
        // two physics steps. The UI test applies only here, so a drag that later crosses a button
        // goes on.
        if (!RayCastUtil::IsOverUI() && (RayCastUtil::IsMouseDown() || held)) {
            if (auto t = Tutorials()) t->HideTutorials();
            isPressing = true;
            lastPress = pointer;
            deltas.clear();
        }
    } else if (held) {
        currentProgressSpeed += dt * 3;
        SetMagicEmission(true);
        const float h = static_cast<float>(engine::Screen::height());
        const engine::Vector3 d((pointer.x - lastPress.x) / h * sensitivity, (pointer.y - lastPress.y) / h * sensitivity,
                                0);
        const float now = engine::Time::time();
        // Sparks come at most every half second, when the finger turns against the mean of its
        // recent deltas or moves the wand more than 0.25 units in one step. The current delta
        // joins deltas only further down, so it does not weigh in its own comparison.
        if (now - lastSparkTime > 0.5f && !deltas.empty() && engine::Magnitude(d) > 0.001f) {
            engine::Vector3 mean(0.0f);
            for (auto& x : deltas) mean += x;
            mean /= static_cast<float>(deltas.size());
            if (engine::Dot(mean, d) < 0 || engine::Magnitude(d) > 0.25f) {
                PlayWandSparks();
                lastSparkTime = now;
            }
        }
        lastPress = pointer;
        const float x = engine::Clamp(wantedPos.x + d.x - startPos.x, -maxRadiusX, maxRadiusX);
        float y = engine::Clamp(wantedPos.y + d.y - startPos.y, -maxRadiusY, maxRadiusY);
        if (auto cauldron = Level::current ? Level::current->cauldron : engine::Ref<Cauldron>()) {
            const float floor = cauldron->GetTapY(x / maxRadiusY);
            if (startPos.y + y < floor) y = floor - startPos.y;
        }
        const engine::Quaternion r1 = engine::Euler(-90, 0, 0);
        // The tilt leans with the offset: full reach at x = 2 and y = 5 gives -6 degrees about z
        // and -15 about x, on top of the fixed -90 turn of r1.
        const engine::Quaternion r2 =
            engine::Euler(-y / (3 * maxRadiusY) * 45, 0, -x / (3 * maxRadiusY) * 45);
        wantedRot = r1 * r2;
        wantedPos = engine::Vector3(startPos.x + x, startPos.y + y, wantedPos.z);
        deltas.push_back(d);
        if (deltas.size() > 5) deltas.pop_front();
    } else {
        isPressing = false;
        SetMagicEmission(false);
        if (auto t = Tutorials()) t->ShowTutorial(UI_Tutorial::TutorialID::WandHold);
    }
    currentProgressWanted += currentProgressSpeed * dt;
    if (rb) {
        rb->MovePosition(engine::Lerp(rb->position(), wantedPos, 0.5f));
        rb->MoveRotation(engine::QuatLerp(rb->rotation(), wantedRot, 0.5f));
    }
}

void WaveWand::Update() {
    if (!started) return;
    // Halves the gap each frame and never overshoots, so the shown progress passes 1 only after
    // currentProgressWanted has.
    currentProgressActual = engine::Lerp(ReadWaveProgress(), currentProgressWanted, 0.5f);
    WriteWaveProgress(currentProgressActual);
    SetCauldronFX();
    if (auto level = Level::current; level && level->cauldron) level->cauldron->UpdateGlow(currentProgressActual);
    // SetCauldronFX has already run this frame, so the third strike comes before the end.
    // Disabling the component keeps later frames from scheduling the ending twice.
    if (currentProgressActual > 1) {
        SetEnabled(false);
        engine::Ref<WaveWand> self(this);
        RoutineHelper::DelayedCall(0.25f, [self] {
            if (!self) return;
            if (self->ingame) self->ingame->HideIngredientProgressBar();
            if (auto gm = GameManager::Instance()) gm->MiniLevelCompleted();
            if (self->onComplete) self->onComplete();
            // The callback may have destroyed the wand, so the reference is tested again before
            // its body and effects are used.
            if (!self) return;
            if (auto level = Level::current) level->MoveWand(self->rb, WandKey::ExitPosition);
            self->SetMagicEmission(false);
        });
    }
}

// The tests are not exclusive, and TapCauldron raises progress between them. A frame that jumps
// from 0.3 to 0.7 therefore makes both the first and the second strike, and none is skipped.
void WaveWand::SetCauldronFX() {
    if (progress == 0 && currentProgressActual > 0.33f) TapCauldron();
    if (progress == 1 && currentProgressActual > 0.66f) TapCauldron();
    if (progress == 2 && currentProgressActual > 1.0f) TapCauldron();
}

// progress is still the number of strikes before this one: 0 and 1 pick the first and second
// bubbles, and the third strike adds none. It is raised only after the manual has been given the
// same number.
void WaveWand::TapCauldron() {
    if (progress < 2) {
        auto* meshes = MeshAssets::Instance();
        const auto& tpl = progress == 0 ? meshes->wandBubbles_firstTap : meshes->wandBubbles_secondTap;
        auto level = Level::current;
        auto liquid = level ? level->liquid : engine::Ref<Liquid>();
        if (tpl && liquid) {
            auto bubbles = engine::Instantiate(*tpl.Get(), liquid->transform());
            if (auto b = bubbles->GetComponent<BubbleObject>()) {
                b->SetColours(liquid->GetCurrentColor());
            }
            (progress == 0 ? level->wandBubblesFirstTap : level->wandBubblesSecondTap) =
                bubbles->GetComponentInChildren<engine::ParticleSystem>(true);
        }
    }
    if (auto t = Tutorials()) t->HideTutorials();
    if (auto level = Level::current; level && level->magicManual) level->magicManual->Tap(progress);
    ++progress;
    PlayWandSparks();
}
