#pragma once
// Plays an AnimatorController on its object: runs the state machine on the
// parameters the game sets, poses the object and its children from the clips
// of the current states, and calls the clips' events on the object's behaviours.
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

enum class AnimatorUpdateMode { Normal, UnscaledTime };

struct AnimatorStateInfo {
    int nameHash = 0;
    std::string name;
    // Keeps growing past 1 on a clip that does not loop; the fraction is the
    // place in the current loop of one that does.
    float normalizedTime = 0;
    float length = 0; // seconds
    float speed = 1;
    bool loop = false;
    bool IsName(const std::string& stateName) const { return name == stateName; }
};

class Animator : public Behaviour {
public:
    Animator();
    explicit Animator(std::shared_ptr<AnimatorController> controller);
    ~Animator() override;

    const std::shared_ptr<AnimatorController>& controller() const { return ctrl; }
    // The controller in use, or before creation (a template's animator) the one its field names.
    AnimatorController* controllerOrNamed() const { return ctrl ? ctrl.get() : controllerField.Get(); }
    // Resets the parameters to their defaults and every layer to its default state.
    void SetController(std::shared_ptr<AnimatorController> controller);

    float speed = 1.0f;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
    // Off: switching the object off and on again restarts the default states and
    // puts every property the clips drove back to its value from before the
    // first pose (material floats excepted: binders cannot read them back).
    bool keepStateOnDisable = false;

    // Jumps to the state at once. layer -1 takes the first layer that has it.
    void Play(const std::string& stateName, int layer = -1, float normalizedTime = 0.0f);
    void Play(int stateNameHash, int layer = -1, float normalizedTime = 0.0f);
    bool HasState(int layer, int stateNameHash) const;

    void SetFloat(const std::string& name, float value);
    void SetInteger(const std::string& name, int value);
    void SetBool(const std::string& name, bool value);
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    float GetFloat(const std::string& name) const;
    int GetInteger(const std::string& name) const;
    bool GetBool(const std::string& name) const;
    // True while the trigger is set and no transition has used it yet.
    bool GetTrigger(const std::string& name) const;
    bool HasParameter(const std::string& name) const;

    int layerCount() const;
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;

    // One animation step of `seconds`: transitions, pose, events. The frame
    // loop calls this through the animation system; tools may call it directly.
    void Advance(float seconds);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // Saved: the controller (by asset name), speed, update mode, keepStateOnDisable.
    void VisitFields(FieldVisitor& visitor) override;

private:
    struct ParamValue {
        AnimatorParameterType type;
        float f = 0;
        int i = 0;
        bool b = false;
    };
    struct LayerRuntime {
        int state = -1;
        float time = 0;        // seconds into the state, unbounded
        bool fireStart = true; // the next step includes events at its start time
    };
    struct PendingEvent {
        const AnimationEvent* event;
        std::shared_ptr<AnimationClip> clip; // keeps the event alive while handlers run
    };

    ParamValue* FindParam(const std::string& name, AnimatorParameterType type, const char* call);
    const ParamValue* FindParam(const std::string& name) const;
    void EnterState(int layer, int state, float normalizedTime);
    float StateTime(const AnimatorLayer& layer, const LayerRuntime& rt) const;
    float StateSpeed(const AnimatorState& s) const;
    bool ConditionsHold(const AnimatorTransition& t) const;
    void ConsumeTriggers(const AnimatorTransition& t);
    bool TryTransitions(int layerIndex, float prevNormalized, float nowNormalized);
    void CollectEvents(const AnimationClip& clip, const std::shared_ptr<AnimationClip>& owner, float from,
                       float to, bool inclusiveStart, std::vector<PendingEvent>& out) const;
    void ApplyPose(const AnimationClip& clip, float time);
    Transform* ResolvePath(const std::string& path);
    void ResetToDefaults(bool parametersToo);
    // The values a clip is about to overwrite for the first time.
    void RememberRest(Transform* target, bool position, bool rotation, bool scale, bool active);
    void RememberRestColor(Transform* target, const std::string& property, const Color& value);
    void RestoreRest();

    void AdoptControllerField();

    std::shared_ptr<AnimatorController> ctrl;
    // The controller as templates and copies name it; adopted on creation.
    Ref<AnimatorController> controllerField;
    std::unordered_map<std::string, ParamValue> params;
    std::vector<LayerRuntime> runtime;
    std::unordered_map<std::string, Ref<Transform>> pathCache;
    // Euler angles of each target when first driven, for the axes a clip leaves alone.
    std::unordered_map<int, Vector3> restEuler; // by transform instance id
    struct RestValues {
        Ref<Transform> target;
        std::optional<Vector3> position, scale;
        std::optional<Quaternion> rotation;
        std::optional<bool> active;
        std::vector<std::pair<std::string, Color>> colors;
    };
    std::unordered_map<int, RestValues> rest; // by transform instance id
    bool restorePending = false;
    bool resetOnEnable = false;
    std::uint64_t stateGeneration = 0; // bumped on every state change; stops stale events
};

} // namespace engine
