/*
 * Plays a controller's states on an object and the objects below it. The animation system calls
 * Advance once a frame; for each layer it moves the state's time, gathers the events passed, poses
 * the objects and then tries one transition. Events are sent only after all layers are done,
 * because their handlers may change the animator. Values are recorded before a clip first
 * overwrites them, so that switching the object off and on can bring back its unanimated look.
 * Parameters are shared by all layers and steer transitions, state speeds and state times.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/PropertyBinder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/math/Quat.h"
#include "engine/serial/Field.h"

namespace engine {
namespace {

// A very short clip on a long frame would loop thousands of times; past this
// many loops in one step the extra loops' events are dropped.
constexpr int kMaxLoopsPerStep = 64;

// A state without a clip counts as one second long, so its normalised time equals its time in
// seconds and exit times still work.
float ClipLength(const AnimatorState& s) {
    return s.clip ? s.clip->length() : 1.0f;
}
bool ClipLoops(const AnimatorState& s) {
    return s.clip && s.clip->loop();
}

// Both times are in loops, not wrapped. With exit time 0.75 on a looping state, a step from 1.6 to
// 1.7 fails, as 0.7 is short of it, while 1.9 to 2.1 passes because a loop boundary was crossed,
// even though the fraction is back at 0.1. An exit time of 1 or more counts total loops and stays
// reached from then on.
bool ExitTimeReached(float prevN, float nowN, float exitTime, bool loop) {
    if (nowN < exitTime) return false;
    if (exitTime >= 1.0f || !loop) return true;
    // On a looping state an exit time below 1 comes round once per loop.
    return nowN - std::floor(nowN) >= exitTime || std::floor(nowN) > std::floor(prevN);
}

} // namespace

Animator::Animator() {
    // The system keeps a raw pointer, so the destructor has to take it out again.
    AnimationSystem::Get().Register(this);
}

Animator::Animator(std::shared_ptr<AnimatorController> controller) : Animator() {
    SetController(std::move(controller));
}

Animator::~Animator() {
    AnimationSystem::Get().Unregister(this);
}

// The field is set together with ctrl so that AdoptControllerField sees no difference and does not
// restart the animator. Cached paths are dropped before the new controller starts in its default
// states.
void Animator::SetController(std::shared_ptr<AnimatorController> controller) {
    ctrl = std::move(controller);
    controllerField = Ref<AnimatorController>(ctrl.get());
    pathCache.clear();
    ResetToDefaults(true);
}

// Restarts each layer in its default state. OnEnable passes false, which keeps the parameter
// values set so far; without a controller the parameters are cleared either way.
void Animator::ResetToDefaults(bool parametersToo) {
    ++stateGeneration;
    runtime.clear();
    if (!ctrl) {
        params.clear();
        return;
    }
    // Parameters come before the layers, because EnterState may read a state's start time from
    // one.
    if (parametersToo) {
        params.clear();
        for (auto& p : ctrl->parameters)
            params[p.name] = ParamValue{p.type, p.defaultFloat, p.defaultInt, p.defaultBool};
    }
    runtime.resize(ctrl->layers.size());
    for (size_t i = 0; i < ctrl->layers.size(); ++i)
        EnterState(static_cast<int>(i), ctrl->layers[i].FindState(ctrl->layers[i].defaultState), 0.0f);
}

// The field is what templates fill in, while ctrl is what plays. When they differ the field wins,
// and an empty field removes the controller. A controller that no shared_ptr owns cannot be kept
// alive, so it is refused and the current one goes on.
void Animator::AdoptControllerField() {
    AnimatorController* named = controllerField.Get();
    if (named == ctrl.get()) return;
    auto shared = named ? named->weak_from_this().lock() : nullptr;
    if (named && !shared) {
        Log::Warning("Animator on " + name() + ": controller " + named->name() + " is not a shared asset");
        return;
    }
    SetController(shared);
}

void Animator::Awake() {
    AdoptControllerField();
}

void Animator::OnEnable() {
    // Repeated here because the field may have been given another controller since Awake. When
    // nothing changed this returns at once.
    AdoptControllerField();
    // Back to how the object looked before any clip posed it, so a state that
    // poses nothing (the default, usually) does not show the last clip's end.
    if (restorePending) RestoreRest();
    restorePending = false;
    // Comes after the restore, so the default states start from the unanimated look.
    if (resetOnEnable) ResetToDefaults(false);
    resetOnEnable = false;
}

// Nothing is reset here, only noted for the next OnEnable. The two flags are separate because a
// Play made while the object is off cancels the reset but still wants the old pose undone first.
void Animator::OnDisable() {
    resetOnEnable = !keepStateOnDisable;
    restorePending = !keepStateOnDisable;
}

// Must be called before the clip writes. Each kind of value is stored once, so later frames cannot
// replace the original with an animated value; a clip that animates a further kind adds it to the
// same entry.
void Animator::RememberRest(Transform* target, bool position, bool rotation, bool scale, bool active) {
    auto [it, added] = rest.try_emplace(target->GetInstanceID());
    RestValues& r = it->second;
    if (added) r.target = Ref<Transform>(target);
    if (position && !r.position) r.position = target->localPosition();
    if (rotation && !r.rotation) r.rotation = target->localRotation();
    if (scale && !r.scale) r.scale = target->localScale();
    if (active && !r.active) r.active = target->owner()->activeSelf();
}

// Colours are remembered per property name, and again the first value seen is the one kept.
void Animator::RememberRestColor(Transform* target, const std::string& property, const Color& value) {
    auto [it, added] = rest.try_emplace(target->GetInstanceID());
    RestValues& r = it->second;
    if (added) r.target = Ref<Transform>(target);
    for (const auto& c : r.colors)
        if (c.first == property) return;
    r.colors.emplace_back(property, value);
}

void Animator::RestoreRest() {
    // Taken out of the member first, so the next pose starts recording afresh.
    auto values = std::exchange(rest, {});
    // Forgotten as well, so the next clip reads its untouched axes from the restored rotation.
    restEuler.clear();
    for (auto& [id, r] : values) {
        Transform* tr = r.target.Get();
        // The target may have been destroyed since it was posed.
        if (!tr) continue;
        if (r.position) tr->SetLocalPosition(*r.position);
        if (r.rotation) tr->SetLocalRotation(*r.rotation);
        if (r.scale) tr->SetLocalScale(*r.scale);
        for (const auto& [property, color] : r.colors)
            AnimationBindings::SetColor(*tr->owner(), property, color);
        // The animator's own object is being switched on right now; only children are switched.
        if (r.active && tr->owner() != owner() && tr->owner()->activeSelf() != *r.active)
            tr->owner()->SetActive(*r.active);
    }
}

// Starts a state on one layer. A start time of 0.5 on a two-second clip gives one second. A state
// driven by a time parameter starts where the parameter says and ignores the given offset. A
// negative state leaves the layer idle, and Advance skips it.
void Animator::EnterState(int layer, int state, float normalizedTime) {
    // Tells a running Advance that the events it still holds belong to a state already left.
    ++stateGeneration;
    LayerRuntime& rt = runtime[static_cast<size_t>(layer)];
    rt.state = state;
    // Makes the first step include its own start time, so an event at time 0 is not missed.
    rt.fireStart = true;
    rt.time = 0;
    if (state < 0) return;
    const AnimatorState& s = ctrl->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(state)];
    float n = normalizedTime;
    if (!s.timeParameter.empty()) n = GetFloat(s.timeParameter);
    rt.time = std::max(0.0f, n) * ClipLength(s);
}

void Animator::Play(const std::string& stateName, int layer, float normalizedTime) {
    if (!ctrl) {
        Log::Warning("Animator on " + name() + ": Play(\"" + stateName + "\") without a controller");
        return;
    }
    Play(AnimatorStringToHash(stateName), layer, normalizedTime);
}

// A negative layer searches them all, and the first layer that has the state plays it; the others
// are left as they are.
void Animator::Play(int hash, int layer, float normalizedTime) {
    if (!ctrl) return;
    // A Play made while the object is off is what it should show when switched on.
    resetOnEnable = false;
    for (size_t i = 0; i < ctrl->layers.size(); ++i) {
        if (layer >= 0 && static_cast<size_t>(layer) != i) continue;
        int s = ctrl->layers[i].FindState(hash);
        if (s >= 0) {
            EnterState(static_cast<int>(i), s, normalizedTime);
            return;
        }
    }
    Log::Warning("Animator on " + name() + ": no state with hash " + std::to_string(hash) +
                 (layer >= 0 ? " in layer " + std::to_string(layer) : std::string()));
}

bool Animator::HasState(int layer, int hash) const {
    return ctrl && layer >= 0 && static_cast<size_t>(layer) < ctrl->layers.size() &&
           ctrl->layers[static_cast<size_t>(layer)].FindState(hash) >= 0;
}

// Lookup for the setters. The type must match exactly, so a bool cannot be set as a trigger; a
// mismatch or unknown name is logged and the call has no effect. The pointer lasts until the
// parameters are rebuilt.
Animator::ParamValue* Animator::FindParam(const std::string& pname, AnimatorParameterType type,
                                          const char* call) {
    auto it = params.find(pname);
    if (it == params.end()) {
        Log::Warning("Animator on " + name() + ": parameter '" + pname + "' does not exist (" + call + ")");
        return nullptr;
    }
    if (it->second.type != type) {
        Log::Warning("Animator on " + name() + ": parameter '" + pname + "' is not of the type " + call +
                     " sets");
        return nullptr;
    }
    return &it->second;
}

// Silent lookup for reading, used every frame by conditions and state speeds, where a warning
// would flood the log.
const Animator::ParamValue* Animator::FindParam(const std::string& pname) const {
    auto it = params.find(pname);
    return it == params.end() ? nullptr : &it->second;
}

void Animator::SetFloat(const std::string& n, float v) {
    if (auto* p = FindParam(n, AnimatorParameterType::Float, "SetFloat")) p->f = v;
}
void Animator::SetInteger(const std::string& n, int v) {
    if (auto* p = FindParam(n, AnimatorParameterType::Int, "SetInteger")) p->i = v;
}
void Animator::SetBool(const std::string& n, bool v) {
    if (auto* p = FindParam(n, AnimatorParameterType::Bool, "SetBool")) p->b = v;
}
// A trigger is a bool that stays set until a transition using it is taken or ResetTrigger clears
// it.
void Animator::SetTrigger(const std::string& n) {
    if (auto* p = FindParam(n, AnimatorParameterType::Trigger, "SetTrigger")) p->b = true;
}
void Animator::ResetTrigger(const std::string& n) {
    if (auto* p = FindParam(n, AnimatorParameterType::Trigger, "ResetTrigger")) p->b = false;
}
float Animator::GetFloat(const std::string& n) const {
    auto* p = FindParam(n);
    return p ? p->f : 0.0f;
}
int Animator::GetInteger(const std::string& n) const {
    auto* p = FindParam(n);
    return p ? p->i : 0;
}
// The type is checked because triggers use the same member, and a set trigger should not read as a
// true bool.
bool Animator::GetBool(const std::string& n) const {
    auto* p = FindParam(n);
    return p && p->type == AnimatorParameterType::Bool && p->b;
}
bool Animator::GetTrigger(const std::string& n) const {
    auto* p = FindParam(n);
    return p && p->type == AnimatorParameterType::Trigger && p->b;
}
bool Animator::HasParameter(const std::string& n) const {
    return FindParam(n) != nullptr;
}

int Animator::layerCount() const {
    return ctrl ? static_cast<int>(ctrl->layers.size()) : 0;
}

// A missing controller, layer or state gives a default-constructed info.
AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    AnimatorStateInfo info;
    if (!ctrl || layer < 0 || static_cast<size_t>(layer) >= runtime.size()) return info;
    const LayerRuntime& rt = runtime[static_cast<size_t>(layer)];
    if (rt.state < 0) return info;
    const AnimatorState& s = ctrl->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(rt.state)];
    info.name = s.name;
    info.nameHash = s.nameHash;
    info.length = ClipLength(s);
    // Not wrapped or clamped: three seconds into a two-second clip gives 1.5, so the whole part
    // counts finished loops. The length is never zero, since SetLength enforces a minimum.
    info.normalizedTime = rt.time / info.length;
    info.speed = StateSpeed(s);
    info.loop = ClipLoops(s);
    return info;
}

// The parameter scales the state's own speed: 2 with a parameter of 0.5 gives 1. The animator's
// overall speed is applied separately in Advance.
float Animator::StateSpeed(const AnimatorState& s) const {
    float v = s.speed;
    if (!s.speedParameter.empty()) v *= GetFloat(s.speedParameter);
    return v;
}

// All conditions must hold, and an empty list does. A condition on an unknown parameter fails,
// which blocks its transition.
bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    for (auto& c : t.conditions) {
        const ParamValue* p = FindParam(c.parameter);
        if (!p) return false;
        // Brings every type to a float so the comparisons share one path; bools and triggers count
        // as 1 or 0.
        float value = p->type == AnimatorParameterType::Float ? p->f
                      : p->type == AnimatorParameterType::Int ? static_cast<float>(p->i)
                                                              : (p->b ? 1.0f : 0.0f);
        bool ok = false;
        switch (c.mode) {
        case AnimatorConditionMode::If:
            ok = p->b;
            break;
        case AnimatorConditionMode::IfNot:
            ok = !p->b;
            break;
        case AnimatorConditionMode::Greater:
            ok = value > c.threshold;
            break;
        case AnimatorConditionMode::Less:
            ok = value < c.threshold;
            break;
        case AnimatorConditionMode::Equals:
            ok = value == c.threshold;
            break;
        case AnimatorConditionMode::NotEqual:
            ok = value != c.threshold;
            break;
        }
        if (!ok) return false;
    }
    return true;
}

// Called only for a transition that is taken, so a trigger whose other conditions fail stays set
// for later frames. Layers run in order, so a trigger used by one layer is already cleared when
// the next one looks.
void Animator::ConsumeTriggers(const AnimatorTransition& t) {
    for (auto& c : t.conditions)
        if (auto it = params.find(c.parameter);
            it != params.end() && it->second.type == AnimatorParameterType::Trigger)
            it->second.b = false;
}

// Takes at most one transition per step: those from any state come first, then the current state's
// own, each in list order. The layer must have a current state, which Advance checks.
bool Animator::TryTransitions(int li, float prevN, float nowN) {
    const AnimatorLayer& layer = ctrl->layers[static_cast<size_t>(li)];
    LayerRuntime& rt = runtime[static_cast<size_t>(li)];
    const AnimatorState& current = layer.states[static_cast<size_t>(rt.state)];
    auto fires = [&](const AnimatorTransition& t) {
        // Without an exit time or a condition a transition would fire every frame.
        if (!t.hasExitTime && t.conditions.empty()) return false;
        // The exit time is tested against the span of this step, so a long frame that jumps over
        // it still counts.
        if (t.hasExitTime && !ExitTimeReached(prevN, nowN, t.exitTime, ClipLoops(current))) return false;
        return ConditionsHold(t);
    };
    auto take = [&](const AnimatorTransition& t) {
        ConsumeTriggers(t);
        EnterState(li, layer.FindState(t.destination), t.offset);
        return true;
    };
    for (auto& t : layer.anyStateTransitions) {
        // Without this a condition that stays true would restart the state on every step.
        if (!t.canTransitionToSelf && t.destination == current.name) continue;
        if (fires(t)) return take(t);
    }
    for (auto& t : current.transitions)
        if (fires(t)) return take(t);
    return false;
}

// Gathers events later than from and up to to, so one on the border between two frames fires once.
// Each entry carries the clip's shared_ptr, because it points into the clip's event list and a
// handler may replace the controller.
void Animator::CollectEvents(const AnimationClip& clip, const std::shared_ptr<AnimationClip>& owner,
                             float from, float to, bool inclusiveStart,
                             std::vector<PendingEvent>& out) const {
    const auto& events = clip.events();
    if (events.empty() || to < from) return;
    float len = clip.length();
    auto inRange = [&](float t) { return (inclusiveStart ? t >= from : t > from) && t <= to; };
    if (!clip.loop()) {
        // Clamped to the clip: a frame longer than the clip still reaches its end
        // events, and later frames never fire them again.
        from = std::min(from, len);
        to = std::min(to, len);
        // The clip had already ended before this step. On a one-second clip, 0.9 to 1.2 becomes
        // 0.9 to 1 and fires an event at 1; the next step becomes 1 to 1 and stops here.
        if (to == from && !inclusiveStart) return;
        for (auto& e : events)
            if (inRange(e.time)) out.push_back({&e, owner});
        return;
    }
    // With a one-second clip and a step from 0.9 to 2.1, loops 0 to 2 are looked at. An event at
    // 0.5 is tried at 0.5, 1.5 and 2.5, and only 1.5 lies in the step.
    int firstLoop = static_cast<int>(std::floor(from / len));
    int lastLoop = static_cast<int>(std::floor(to / len));
    lastLoop = std::min(lastLoop, firstLoop + kMaxLoopsPerStep);
    for (int k = firstLoop; k <= lastLoop; ++k)
        for (auto& e : events)
            if (inRange(static_cast<float>(k) * len + e.time)) out.push_back({&e, owner});
}

// An empty path is the animator's own object. A cached target that has been destroyed is looked up
// again, and failures are not cached, so a child added later is found.
Transform* Animator::ResolvePath(const std::string& path) {
    if (path.empty()) return owner()->transformPtr();
    auto it = pathCache.find(path);
    if (it != pathCache.end())
        if (Transform* t = it->second.Get()) return t;
    Ref<Transform> found = owner()->transformPtr()->Find(path);
    if (found) pathCache[path] = found;
    return found.Get();
}

// Evaluates all curves first and writes afterwards, so the three axes of a value go out together.
// This matters most for rotation, where the quaternion needs all three angles at once.
void Animator::ApplyPose(const AnimationClip& clip, float time) {
    float len = clip.length();
    // A looping clip wraps: 2.5 seconds on a two-second clip gives 0.5, and exactly 2 gives 0.
    // Other clips hold their last pose.
    float t = clip.loop() ? time - std::floor(time / len) * len : std::clamp(time, 0.0f, len);

    struct Pose {
        Transform* target;
        Vector3 pos{0.0f}, euler{0.0f}, scale{1.0f};
        bool posSet[3] = {false, false, false}, rotSet[3] = {false, false, false},
             scaleSet[3] = {false, false, false};
        // -1 means the clip does not key the active flag; otherwise 0 or 1.
        int active = -1;
    };
    struct ColorPose {
        Transform* target;
        std::string property;
        float channel[4];
        bool set[4] = {false, false, false, false};
    };
    std::vector<Pose> poses;
    std::vector<ColorPose> colors;
    // The reference holds only until another target is added, as the vector may then move. The
    // code below therefore asks again for each use.
    auto poseOf = [&](Transform* target) -> Pose& {
        for (auto& p : poses)
            if (p.target == target) return p;
        poses.push_back(Pose{target});
        return poses.back();
    };

    for (const CurveBinding& b : clip.curves()) {
        Transform* target = ResolvePath(b.path);
        // A path that leads nowhere skips just this curve; the rest of the clip still plays.
        if (!target) continue;
        float v = b.curve.Evaluate(t);
        int axis = 0;
        switch (b.property) {
        case AnimatedProperty::LocalPositionX:
        case AnimatedProperty::LocalPositionY:
        case AnimatedProperty::LocalPositionZ:
            // Relies on X, Y and Z following each other in the enum, so LocalPositionZ gives 2.
            // Rotation, scale and colour channels are indexed the same way.
            axis = static_cast<int>(b.property) - static_cast<int>(AnimatedProperty::LocalPositionX);
            poseOf(target).pos[axis] = v;
            poseOf(target).posSet[axis] = true;
            break;
        case AnimatedProperty::LocalRotationX:
        case AnimatedProperty::LocalRotationY:
        case AnimatedProperty::LocalRotationZ:
            axis = static_cast<int>(b.property) - static_cast<int>(AnimatedProperty::LocalRotationX);
            poseOf(target).euler[axis] = v;
            poseOf(target).rotSet[axis] = true;
            break;
        case AnimatedProperty::LocalScaleX:
        case AnimatedProperty::LocalScaleY:
        case AnimatedProperty::LocalScaleZ:
            axis = static_cast<int>(b.property) - static_cast<int>(AnimatedProperty::LocalScaleX);
            poseOf(target).scale[axis] = v;
            poseOf(target).scaleSet[axis] = true;
            break;
        case AnimatedProperty::Active:
            poseOf(target).active = v > 0.5f ? 1 : 0;
            break;
        case AnimatedProperty::MaterialFloat:
            // A float is complete in itself, so it is written at once instead of being gathered
            // like colour channels.
            AnimationBindings::SetFloat(*target->owner(), b.propertyName, v);
            break;
        case AnimatedProperty::MaterialColorR:
        case AnimatedProperty::MaterialColorG:
        case AnimatedProperty::MaterialColorB:
        case AnimatedProperty::MaterialColorA: {
            axis = static_cast<int>(b.property) - static_cast<int>(AnimatedProperty::MaterialColorR);
            ColorPose* cp = nullptr;
            for (auto& c : colors)
                if (c.target == target && c.property == b.propertyName) cp = &c;
            if (!cp) {
                // The zeros are only filler: set marks which channels are keyed, and the others
                // are never written.
                colors.push_back(ColorPose{target, b.propertyName, {0, 0, 0, 0}});
                cp = &colors.back();
            }
            cp->channel[axis] = v;
            cp->set[axis] = true;
            break;
        }
        }
    }

    for (Pose& p : poses) {
        Transform* tr = p.target;
        // Has to come before the writes below, or the animated values would be remembered as the
        // original ones.
        RememberRest(tr, p.posSet[0] || p.posSet[1] || p.posSet[2], p.rotSet[0] || p.rotSet[1] || p.rotSet[2],
                     p.scaleSet[0] || p.scaleSet[1] || p.scaleSet[2], p.active >= 0);
        if (p.posSet[0] || p.posSet[1] || p.posSet[2]) {
            // Starts from the current position so that axes the clip does not key stay under the
            // control of other code.
            Vector3 lp = tr->localPosition();
            for (int i = 0; i < 3; ++i)
                if (p.posSet[i]) lp[i] = p.pos[i];
            tr->SetLocalPosition(lp);
        }
        if (p.rotSet[0] || p.rotSet[1] || p.rotSet[2]) {
            // Axes the clip leaves alone keep the angle the object had when first
            // animated; reading them back from the quaternion each frame could flip them.
            auto [it, added] = restEuler.try_emplace(tr->GetInstanceID(), Vector3(0.0f));
            if (added) it->second = tr->localEulerAngles();
            // A copy, so the stored angles remain those from before the animation.
            Vector3 e = it->second;
            for (int i = 0; i < 3; ++i)
                if (p.rotSet[i]) e[i] = p.euler[i];
            tr->SetLocalRotation(Euler(e));
        }
        if (p.scaleSet[0] || p.scaleSet[1] || p.scaleSet[2]) {
            Vector3 ls = tr->localScale();
            for (int i = 0; i < 3; ++i)
                if (p.scaleSet[i]) ls[i] = p.scale[i];
            tr->SetLocalScale(ls);
        }
        // Switched only on a real change, so an active flag keyed over many frames does not call
        // SetActive in each one.
        if (p.active >= 0 && tr->owner()->activeSelf() != (p.active == 1))
            tr->owner()->SetActive(p.active == 1);
    }
    for (ColorPose& c : colors) {
        GameObject& go = *c.target->owner();
        Color current = Color::white();
        AnimationBindings::GetColor(go, c.property, current);
        // The colour as read, before any channel is changed.
        RememberRestColor(c.target, c.property, current);
        // Same order as the colour properties in the enum, so the channel index picks the right
        // member and channels without a key keep their current value.
        float* ch[4] = {&current.r, &current.g, &current.b, &current.a};
        for (int i = 0; i < 4; ++i)
            if (c.set[i]) *ch[i] = c.channel[i];
        AnimationBindings::SetColor(go, c.property, current);
    }
}

// Moves all layers by the given seconds, then sends the events they passed. Layers are posed in
// order without blending, so where two drive the same value the later one wins.
void Animator::Advance(float seconds) {
    // The runtime has one entry per layer from the last reset. If the controller's layer count has
    // changed since, nothing moves until the next reset.
    if (!ctrl || runtime.size() != ctrl->layers.size()) return;
    std::vector<PendingEvent> pending;
    for (size_t li = 0; li < ctrl->layers.size(); ++li) {
        const AnimatorLayer& layer = ctrl->layers[li];
        LayerRuntime& rt = runtime[li];
        if (rt.state < 0) continue;
        const AnimatorState& s = layer.states[static_cast<size_t>(rt.state)];
        float len = ClipLength(s);
        float prev = rt.time;
        // A time parameter sets the position directly and ignores every speed: 0.25 on a
        // two-second clip gives 0.5 seconds. Otherwise 0.02 seconds at animator speed 2 and state
        // speed 0.5 adds 0.02.
        float now = !s.timeParameter.empty() ? GetFloat(s.timeParameter) * len
                                             : prev + seconds * speed * StateSpeed(s);
        // Playing backwards stops at the start of the state.
        now = std::max(now, 0.0f);
        rt.time = now;
        // Events fire only while time moves forward: a time parameter set back
        // to the start rearms them without firing them backwards.
        if (s.clip && (now > prev || rt.fireStart))
            CollectEvents(*s.clip, s.clip, prev, now, rt.fireStart, pending);
        rt.fireStart = false;
        // Weight only switches posing on or off. At zero the layer still keeps time, fires events
        // and takes transitions.
        bool posing = layer.weight > 0.0f;
        // The state being left still shows where it got to, so a clip's last
        // pose sticks when it hands over to a state that keys nothing.
        if (posing && s.clip) ApplyPose(*s.clip, now);
        // A transition is tried even on a layer that does not pose. When one is taken, the new
        // state is posed in the same step, so its first pose is not a frame late.
        if (!TryTransitions(static_cast<int>(li), prev / len, now / len) || !posing) continue;
        const LayerRuntime& after = runtime[li];
        const AnimatorState& shown = layer.states[static_cast<size_t>(after.state)];
        if (shown.clip) ApplyPose(*shown.clip, after.time);
    }
    if (pending.empty()) return;

    // Handlers may play another state, switch the object off or destroy it;
    // whatever is left of this step's events is then dropped.
    Ref<Animator> self(this);
    Ref<GameObject> target(owner());
    // Read after the loop above, so this step's own transitions do not cancel the events gathered
    // before them.
    std::uint64_t generation = stateGeneration;
    for (auto& p : pending) {
        Animator* a = self.Get();
        GameObject* go = target.Get();
        // Checked before each event, since the previous handler may have caused any of these. The
        // null tests come first because the others use the animator.
        if (!a || !go || a->stateGeneration != generation || !a->isActiveAndEnabled()) break;
        const AnimationEvent& e = *p.event;
        // Stays empty for an event without a parameter.
        std::any argument;
        switch (e.parameter) {
        case AnimationEvent::Parameter::None:
            break;
        case AnimationEvent::Parameter::Float:
            argument = e.floatParameter;
            break;
        case AnimationEvent::Parameter::Int:
            argument = e.intParameter;
            break;
        case AnimationEvent::Parameter::String:
            argument = e.stringParameter;
            break;
        }
        go->SendMessage(e.functionName, argument);
    }
}

// The controller goes through its field; Awake or OnEnable then turns it into the playing one.
// Parameters and layer states are not visited and start from the controller's defaults.
void Animator::VisitFields(FieldVisitor& v) {
    v("controller", controllerField);
    v("speed", speed);
    v("updateMode", updateMode);
    v("keepStateOnDisable", keepStateOnDisable);
}

} // namespace engine
