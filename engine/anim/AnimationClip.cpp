/*
 * Turns property names from clip files into enum values, and stores a clip's curves and events for
 * playback. A clip keeps one curve per combination of path, property and material name, and its
 * events in time order, which callers can read through const references. Clips can also be shared
 * by name through a process-wide registry that holds a shared_ptr to each, so a clip found there
 * stays alive for its users after the registry is cleared.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <map>

namespace engine {

bool ParseAnimatedProperty(const std::string& text, AnimatedProperty& property, std::string& materialName) {
    static const std::map<std::string, AnimatedProperty> fixed = {
        {"localPosition.x", AnimatedProperty::LocalPositionX},
        {"localPosition.y", AnimatedProperty::LocalPositionY},
        {"localPosition.z", AnimatedProperty::LocalPositionZ},
        {"localRotation.x", AnimatedProperty::LocalRotationX},
        {"localRotation.y", AnimatedProperty::LocalRotationY},
        {"localRotation.z", AnimatedProperty::LocalRotationZ},
        {"localEulerAngles.x", AnimatedProperty::LocalRotationX},
        {"localEulerAngles.y", AnimatedProperty::LocalRotationY},
        {"localEulerAngles.z", AnimatedProperty::LocalRotationZ},
        {"localScale.x", AnimatedProperty::LocalScaleX},
        {"localScale.y", AnimatedProperty::LocalScaleY},
        {"localScale.z", AnimatedProperty::LocalScaleZ},
        {"active", AnimatedProperty::Active},
    };
    // Cleared before any test, so a transform property or a rejected text never leaves an old
    // material name behind. On failure property keeps its former value.
    materialName.clear();
    if (auto it = fixed.find(text); it != fixed.end()) {
        property = it->second;
        return true;
    }
    const std::string prefix = "material.";
    // The bare prefix is refused too, since it would name no material property.
    if (text.size() <= prefix.size() || text.compare(0, prefix.size(), prefix) != 0) return false;
    std::string rest = text.substr(prefix.size());
    static const std::map<std::string, AnimatedProperty> channels = {
        {".r", AnimatedProperty::MaterialColorR},
        {".g", AnimatedProperty::MaterialColorG},
        {".b", AnimatedProperty::MaterialColorB},
        {".a", AnimatedProperty::MaterialColorA},
    };
    // "material._Color.r" leaves "_Color.r", which splits into the red channel and "_Color".
    // "material._Glow" ends in "ow", no channel, so it falls through to a float named "_Glow".
    if (rest.size() > 2)
        if (auto it = channels.find(rest.substr(rest.size() - 2)); it != channels.end()) {
            property = it->second;
            materialName = rest.substr(0, rest.size() - 2);
            return true;
        }
    property = AnimatedProperty::MaterialFloat;
    materialName = rest;
    return true;
}

AnimationClip::AnimationClip(std::string name, float length, bool loop) : looping(loop) {
    SetName(std::move(name));
    SetLength(length);
}

void AnimationClip::SetLength(float seconds) {
    // A zero-length clip would divide by zero in every normalised time.
    clipLength = seconds > 1e-4f ? seconds : 1e-4f;
}

void AnimationClip::SetCurve(const std::string& path, AnimatedProperty property, const AnimationCurve& curve,
                             const std::string& propertyName) {
    // Setting the same target again replaces its curve in place, so one value is never driven by
    // two curves of a clip.
    for (auto& b : bindings)
        if (b.path == path && b.property == property && b.propertyName == propertyName) {
            b.curve = curve;
            return;
        }
    bindings.push_back({path, property, propertyName, curve});
}

void AnimationClip::AddEvent(const AnimationEvent& event) {
    // upper_bound lands after events of equal time: adding B at 0.5 to events at 0.2, 0.5 and 0.9
    // puts it third.
    auto at = std::upper_bound(clipEvents.begin(), clipEvents.end(), event.time,
                               [](float t, const AnimationEvent& e) { return t < e.time; });
    clipEvents.insert(at, event);
}

void AnimationClip::AddEvent(float time, const std::string& functionName) {
    AnimationEvent e;
    e.time = time;
    e.functionName = functionName;
    AddEvent(e);
}

namespace {
std::map<std::string, std::shared_ptr<AnimationClip>>& ClipRegistry() {
    // Built on first use, so clips can be registered from other static initialisers.
    static std::map<std::string, std::shared_ptr<AnimationClip>> registry;
    return registry;
}
} // namespace

void AnimationClip::Register(const std::string& name, std::shared_ptr<AnimationClip> clip) {
    // A name already in use now leads to the new clip; holders of the old one keep it.
    ClipRegistry()[name] = std::move(clip);
}

std::shared_ptr<AnimationClip> AnimationClip::Find(const std::string& name) {
    auto& r = ClipRegistry();
    auto it = r.find(name);
    return it == r.end() ? nullptr : it->second;
}

void AnimationClip::ClearRegistry() {
    ClipRegistry().clear();
}

} // namespace engine
