/*
 * Turns finger travel over the liquid into stirring progress and a wand that trails the finger.
 * Awake leaves the component disabled; StartStir records the registered objects with their scales,
 * resets the progress and enables it. FixedUpdate then adds each drag step to the progress, passes
 * that value to the fill display, the liquid and the shrinking objects, and calls FinishStir once
 * it reaches 1. FinishStir disposes of the registry before running the stored continuation, then
 * sends the wand off. The registry lists and startScales are static, while _objectsInCauldron
 * belongs to one instance.
 */
#include "minigames/MoveSpoon.h"

#include <algorithm>

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/EditorActions.h"
#include "framework/PlayerData.h"
#include "framework/RayCastUtil.h"
#include "level/IngredientBase.h"
#include "level/Level.h"
#include "level/MeshAssets.h"
#include "level/UI_Ingame.h"
#include "level/GroupedIngredients.h"
#include "level/Level.h"
#include "minigames/Liquid.h"
#include "minigames/Liquid.h"
#include "minigames/Ripples.h"
#include "minigames/SetPSColors.h"
#include "screens/CanvasController.h"
#include "screens/UI_Tutorial.h"

BREW_REGISTER_COMPONENT(MoveSpoon)

namespace {

engine::Ref<UI_Tutorial> Tutorials() { return CanvasController::GetOverlay<UI_Tutorial>(); }

} // namespace

void MoveSpoon::VisitFields(engine::FieldVisitor& v) {
    v("stirCountStarted", stirCountStarted);
    v("maxRadius", maxRadius);
    v("clearPs", clearPs);
    v("liquidTransform", liquidTransform);
}

// With startScales emptied as well, SetObjectInCauldronScale has no pairs left to walk, so a wand
// still holding _objectsInCauldron no longer scales them.
void MoveSpoon::ClearRegistry() {
    objectsInCauldron.clear();
    toDelete.clear();
    startScales.clear();
}

void MoveSpoon::Awake() {
    ingame = CanvasController::GetPanel<UI_Ingame>();
    allPs = GetComponentsInChildren<engine::ParticleSystem>(true);
    rb = GetComponent<engine::Rigidbody>();
    cam = engine::Camera::main();
    wantedPos = startPos = transform()->position();
    setPSColors = GetComponent<SetPSColors>();
    if (setPSColors) setPSColors->SetPS(1, "");
    ToggleAllPsEmission(false);

    // A pivot already in the prefab is reused, otherwise one is created; either way it is reset so
    // the wand model sits exactly on this transform.
    wandPivot = transform()->Find("WandPivot");
    if (!wandPivot) {
        auto pivot = engine::GameObject::Create("WandPivot");
        pivot->transform()->SetParent(transform(), false);
        wandPivot = pivot->transform();
    }
    wandPivot->SetLocalPosition(engine::Vector3(0.0f));
    wandPivot->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
    auto* assets = MeshAssets::Instance();
    if (assets && !assets->wands.empty()) {
        // The saved level reads within the list already; clamp anyway so a catalogue with fewer wands still shows one.
        const int idx = std::clamp(PlayerData::WandLevel(), 0, static_cast<int>(assets->wands.size()) - 1);
        // An empty catalogue slot leaves wand unset, which only leads to the warning below;
        // stirring itself does not use the model.
        if (auto* tpl = assets->wands[static_cast<size_t>(idx)].Get()) wand = engine::Instantiate(*tpl, wandPivot);
    }
    if (!wand) engine::Log::Warning("MoveSpoon: no wand model to show");
    DoubleRippleRate(*transform());
    // Idle until the level starts a stir: a live step would pull the wand back
    // while the level's keyed moves carry it.
    SetEnabled(false);
}

// Without a liquidTransform the plane lies at the wand's own height. False means there is no
// camera or the ray gave no hit, and callers must then ignore hit.
bool MoveSpoon::PointerOnLiquid(engine::Vector3& hit) const {
    auto c = cam ? cam : engine::Camera::main();
    if (!c) return false;
    const float y = liquidTransform ? liquidTransform->position().y : transform()->position().y;
    return RayCastUtil::YPlaneRaycast(c->ScreenPointToRay(engine::Input::mousePosition()), y, hit);
}

void MoveSpoon::FixedUpdate() {
    const bool held = RayCastUtil::IsMouseHold();
    if (!held) {
        // Only the drag ends here. The progress stays, so the next press carries on from the same
        // fill.
        isPressing = false;
    } else if (!isPressing) {
        // The first step of a drag only records where it began.
        engine::Vector3 h;
        // If the press misses the plane, isPressing stays false and the next step tries again.
        if (PointerOnLiquid(h)) {
            isPressing = true;
            lastPress = h;
        }
    } else {
        engine::Vector3 h;
        if (PointerOnLiquid(h)) {
            if (auto t = Tutorials()) t->HideTutorials();
            const engine::Vector3 d(h.x - lastPress.x, 0, h.z - lastPress.z);
            lastPress = h;
            // Counts the length of the finger's path, not its distance from the start, so circling
            // fills it too. With kStirDistance at 65, 13 units of travel add 0.2.
            progress += engine::Magnitude(d) / kStirDistance;
            if (ingame) ingame->wantedFill = progress;
            SetObjectInCauldronScale(progress);
            if (auto level = Level::current; level && level->liquid) level->liquid->SetStirProgress(progress);
            if (progress >= 1) FinishStir();
            const auto parent = transform()->parent();
            const engine::Vector3 p = parent ? parent->position() : engine::Vector3(0.0f);
            // The finger's step is added to the target and then limited around the parent's
            // position, in the horizontal plane only. With maxRadius 3, an offset of (4, 0, 3) has
            // length 5 and is cut to (2.4, 0, 1.8), while wantedPos keeps its height.
            engine::Vector3 offset = wantedPos + d - p;
            offset.y = 0;
            offset = engine::ClampMagnitude(offset, maxRadius);
            wantedPos = engine::Vector3(p.x + offset.x, wantedPos.y, p.z + offset.z);
        }
    }
    // Closes half the remaining gap each step, so a gap of 2 becomes 1, then 0.5. It also runs
    // with no finger down, letting the wand catch up with its last target.
    if (rb) rb->MovePosition(engine::Lerp(rb->position(), wantedPos, 0.5f));
}

void MoveSpoon::StartStir(std::function<void()> complete) {
    ++stirCountStarted;
    if (auto t = Tutorials()) t->ShowTutorial(UI_Tutorial::TutorialID::mix);
    if (ingame) ingame->SetInstructionText("Mix!");
    ToggleAllPsEmission(true);

    startScales.clear();
    _objectsInCauldron.insert(_objectsInCauldron.end(), objectsInCauldron.begin(), objectsInCauldron.end());
    // Dead entries must go before the scales are recorded: the next line dereferences each entry,
    // and SetObjectInCauldronScale pairs the two lists by index.
    std::erase_if(_objectsInCauldron, [](const engine::Ref<engine::GameObject>& g) { return !g; });
    for (auto& g : _objectsInCauldron) startScales.push_back(g->transform()->localScale());

    const engine::Vector3 here = transform()->position();
    // FixedUpdate eases from the body's position, so the body is first put where the transform is
    // now.
    if (rb) rb->SetPosition(here);
    startPos = here;
    if (liquidTransform) startPos.y = liquidTransform->position().y;
    wantedPos = startPos;
    isPressing = false;
    progress = 0;

    SetEnabled(true);
    onComplete = std::move(complete);
    gameObject()->SetActive(true);
    if (clearPs) clearPs->Play();
}

// Takes the contents out of the caller's list before destroying anything, so the list is already
// empty while the objects go. The explicit clear matters because a moved-from vector is not
// guaranteed to be empty.
void MoveSpoon::DisposeAll(std::vector<engine::Ref<engine::GameObject>>& list) {
    // A listed object may already be gone (a flake's particles destroy their
    // own object once stopped); it is skipped so the stir still completes.
    auto taken = std::move(list);
    list.clear();
    for (auto& g : taken)
        if (g) DoObjInCauldron(g);
}

// Runs from FixedUpdate at full progress. The component is disabled before the continuation is
// called.
void MoveSpoon::FinishStir() {
    DisposeAll(objectsInCauldron);
    DisposeAll(toDelete);
    ClearPs();
    SetEnabled(false);
    if (onComplete) onComplete();
    ToggleAllPsEmission(false);

    const int rtLayer = engine::LayerMask::NameToLayer("RT");
    // The continuation may have ended the level's life: everything below asks it afresh.
    auto level = Level::current;
    if (level && level->groupedIngredients)
        for (auto& ingredient : level->groupedIngredients->ingredients) {
            if (!ingredient) continue;
            for (auto& ps : ingredient->GetComponentsInChildren<engine::ParticleSystem>(true))
                if (ps && ps->gameObject()->layer() == rtLayer)
                    ps->Stop(false, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
        }

    // A finished level gets the wand's wave. Otherwise the wand leaves and the instruction text
    // changes to the one for the current group.
    if (level && level->isComplete()) {
        level->MoveWand(rb, WandAnimation::IngredientPosition::WavePosition);
    } else {
        if (level) level->MoveWand(rb, WandAnimation::IngredientPosition::ExitPosition);
        if (ingame && level) ingame->SetInstructionText(level->GroupInstruction());
    }
}

void MoveSpoon::ToggleAllPsEmission(bool on) {
    for (auto& ps : allPs)
        if (ps) ps->emission.enabled = on;
}

void MoveSpoon::ClearPs() {
    if (clearPs) clearPs->Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
}

// Scales linearly from the recorded size: at t 0.25 an object is at three quarters of its starting
// scale. Progress can pass 1 on the last step, so t is clamped to keep scales from turning
// negative.
void MoveSpoon::SetObjectInCauldronScale(float t) {
    const float k = engine::Clamp01(t);
    for (size_t i = 0; i < _objectsInCauldron.size() && i < startScales.size(); ++i) {
        auto& g = _objectsInCauldron[i];
        if (!g) continue;
        // Shrunk to nothing it has dissolved in the brew: its colliders go first, since a shape of no
        // size has no place in the physics world (which says so in the log).
        if (k >= 1)
            for (auto& c : g->GetComponentsInChildren<engine::Collider>(true))
                if (c) c->SetEnabled(false);
        g->transform()->SetLocalScale(engine::Lerp(startScales[i], engine::Vector3(0.0f), k));
    }
}

// Destroys g but lets its ripples fade out. Children tagged Ripple are moved under the level
// first, since they would otherwise be destroyed along with g.
void MoveSpoon::DoObjInCauldron(const engine::Ref<engine::GameObject>& g) {
    if (!g) return;
    auto level = Level::current ? Level::current->transform() : engine::Ref<engine::Transform>{};
    for (auto& ripple : g->GetComponentsInChildren<engine::Transform>(true)) {
        if (!ripple || ripple->owner() == g.Get() || !ripple->owner()->CompareTag("Ripple")) continue;
        ripple->SetParent(level, false);
        if (auto ps = ripple->owner()->GetComponent<engine::ParticleSystem>()) {
            // Set before Stop, so the ripple removes itself once its remaining particles have
            // died; StopEmitting leaves those particles to finish.
            ps->main.stopAction = engine::ParticleSystemStopAction::Destroy;
            ps->main.loop = false;
            ps->Stop(false, engine::ParticleSystemStopBehavior::StopEmitting);
        }
    }
    EditorActions::DestroyImmidiate(g);
}
