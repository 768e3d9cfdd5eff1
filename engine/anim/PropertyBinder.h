#pragma once
// Clips key named material values ("_Glow", "_Color") without the animation
// module knowing how renderers or canvas images store them. Whichever module
// owns such components registers a binder; the first binder that knows the
// object answers.
#include <memory>
#include <string>

#include "engine/math/MathTypes.h"

namespace engine {

class GameObject;

class PropertyBinder {
public:
    virtual ~PropertyBinder() = default;
    // Each returns false when the object has nothing this binder can drive.
    virtual bool SetFloat(GameObject& target, const std::string& property, float value) = 0;
    virtual bool GetColor(GameObject& target, const std::string& property, Color& value) = 0;
    virtual bool SetColor(GameObject& target, const std::string& property, const Color& value) = 0;
};

class AnimationBindings {
public:
    static void AddBinder(std::shared_ptr<PropertyBinder> binder);
    static void RemoveBinder(const std::shared_ptr<PropertyBinder>& binder);

    static bool SetFloat(GameObject& target, const std::string& property, float value);
    static bool GetColor(GameObject& target, const std::string& property, Color& value);
    static bool SetColor(GameObject& target, const std::string& property, const Color& value);
};

} // namespace engine
