#pragma once
// The state machine an Animator runs: parameters, layers of states playing
// clips, and the transitions between them. Authored as JSON (the format is in
// engine/anim/ANIMATOR.md) or built in code; shared by every animator using it.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Object.h"

namespace engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    std::string parameter;
    float threshold = 0;
};

struct AnimatorTransition {
    std::string destination;
    bool hasExitTime = false;
    float exitTime = 1.0f;            // normalised time of the source state
    float offset = 0.0f;              // normalised time the destination starts at
    bool canTransitionToSelf = false; // any-state transitions only
    std::vector<AnimatorCondition> conditions;
};

struct AnimatorState {
    std::string name;
    int nameHash = 0;
    std::shared_ptr<AnimationClip> clip; // may be empty: the state then lasts one second and drives nothing
    float speed = 1.0f;
    std::string speedParameter; // float parameter multiplying speed, when set
    // When set, the float parameter is the state's normalised time: the clip
    // follows the parameter instead of the clock.
    std::string timeParameter;
    std::vector<AnimatorTransition> transitions;
};

struct AnimatorLayer {
    std::string name = "Base Layer";
    float weight = 1.0f; // 0 leaves the layer's pose unapplied; anything else overrides earlier layers
    std::string defaultState;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> anyStateTransitions;

    int FindState(const std::string& stateName) const;
    int FindState(int hash) const;
};

class AnimatorController : public Object, public std::enable_shared_from_this<AnimatorController> {
public:
    AnimatorController() = default;
    explicit AnimatorController(std::string name);

    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayer> layers;

    const AnimatorParameter* FindParameter(const std::string& name) const;
    // Fills in state hashes and layer defaults; call after building one in code.
    void Finish();

    // Parses the JSON form. Clips are looked up among the file's own "clips",
    // then among registered clips. nullptr with `error` set on a bad file.
    static std::shared_ptr<AnimatorController> FromJson(const std::string& name, const std::string& jsonText,
                                                        std::string& error);

    // Controllers by name: registered ones first, then read through the text
    // source (by default the resource text "Animators/<name>"). Loaded ones are kept.
    static void Register(const std::string& name, std::shared_ptr<AnimatorController> controller);
    static std::shared_ptr<AnimatorController> Load(const std::string& name);
    using TextSource = std::function<std::optional<std::string>(const std::string& name)>;
    static void SetTextSource(TextSource source);
    static void ClearRegistry();
};

// The hash animators use for state and parameter names.
int AnimatorStringToHash(const std::string& name);

} // namespace engine
