#pragma once
// A keyed animation: curves over time for values of the animated object and of
// objects below it, plus named events that call into the object's behaviours.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/AnimationCurve.h"

namespace engine {

// What a curve drives on its target object.
enum class AnimatedProperty {
    LocalPositionX,
    LocalPositionY,
    LocalPositionZ,
    LocalRotationX,
    LocalRotationY,
    LocalRotationZ, // Euler degrees
    LocalScaleX,
    LocalScaleY,
    LocalScaleZ,
    Active,        // the object's active flag; above 0.5 is on, never blended
    MaterialFloat, // a named float of the object's renderer, through a PropertyBinder
    MaterialColorR,
    MaterialColorG,
    MaterialColorB,
    MaterialColorA,
};

// Reads a property as written in clip files: "localPosition.x", "localRotation.y"
// (or "localEulerAngles.y"), "localScale.z", "active", "material._Glow",
// "material._Color.r". False for anything else.
bool ParseAnimatedProperty(const std::string& text, AnimatedProperty& property, std::string& materialName);

struct CurveBinding {
    std::string path; // child path from the animated object; "" is the object itself
    AnimatedProperty property = AnimatedProperty::LocalPositionX;
    std::string propertyName; // the material property for the Material* kinds
    AnimationCurve curve;
};

struct AnimationEvent {
    enum class Parameter { None, Float, Int, String };
    float time = 0;
    std::string functionName;
    Parameter parameter = Parameter::None;
    float floatParameter = 0;
    int intParameter = 0;
    std::string stringParameter;
};

class AnimationClip : public Object {
public:
    AnimationClip() = default;
    explicit AnimationClip(std::string name, float length = 1.0f, bool loop = false);

    float length() const { return clipLength; }
    void SetLength(float seconds);
    bool loop() const { return looping; }
    void SetLoop(bool value) { looping = value; }

    void SetCurve(const std::string& path, AnimatedProperty property, const AnimationCurve& curve,
                  const std::string& propertyName = {});
    const std::vector<CurveBinding>& curves() const { return bindings; }

    // Events are kept sorted by time; events at the same time keep the order they were added in.
    void AddEvent(const AnimationEvent& event);
    void AddEvent(float time, const std::string& functionName);
    const std::vector<AnimationEvent>& events() const { return clipEvents; }

    // Builds a clip from its JSON form (see engine/anim/ANIMATOR.md). On a
    // malformed clip returns nullptr and says why in `error`.
    static std::shared_ptr<AnimationClip> FromJson(const std::string& name, const std::string& jsonText,
                                                   std::string& error);

    // Clips made in code or loaded elsewhere, found by controllers that name them.
    static void Register(const std::string& name, std::shared_ptr<AnimationClip> clip);
    static std::shared_ptr<AnimationClip> Find(const std::string& name);
    static void ClearRegistry();

private:
    float clipLength = 1.0f;
    bool looping = false;
    std::vector<CurveBinding> bindings;
    std::vector<AnimationEvent> clipEvents;
};

} // namespace engine
