#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace engine {

class Object;

// Shared between an object and every reference to it. The object clears `target`
// when it is destroyed, so references read as empty from then on.
struct ObjectControl {
    Object* target = nullptr;
};

// Base of everything the engine hands out by reference: scene objects, components,
// and assets such as meshes and materials.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    int GetInstanceID() const { return instanceId; }
    const std::string& name() const { return objectName; }
    virtual void SetName(std::string value) { objectName = std::move(value); }

    const std::shared_ptr<ObjectControl>& control() const { return controlBlock; }

protected:
    // Called by owners right before the object is deleted: references go empty first,
    // so destroy hooks that look at other objects never see a half-dead one as alive.
    void Invalidate() { controlBlock->target = nullptr; }

private:
    std::string objectName;
    int instanceId;
    std::shared_ptr<ObjectControl> controlBlock;
};

// A checked reference. Reads as empty once its target is destroyed; never dangles.
// Game code keeps engine objects across frames only through this type.
template <typename T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) {
        if (object) {
            control = static_cast<const Object*>(object)->control();
            cached = object;
        }
    }
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : control(other.controlBlock()), cached(other.Get()) {}

    // The target, or nullptr when it was never set or has been destroyed.
    T* Get() const { return (control && control->target) ? cached : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const;
    T& operator*() const { return *operator->(); }

    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    bool operator==(const T* other) const { return Get() == other; }

    void Reset() {
        control.reset();
        cached = nullptr;
    }
    const std::shared_ptr<ObjectControl>& controlBlock() const { return control; }

private:
    std::shared_ptr<ObjectControl> control;
    T* cached = nullptr;
};

// Thrown when code reaches through an empty reference. The frame loop and the
// routine runner catch it, log it and carry on with the next hook.
class MissingReference : public std::exception {
public:
    const char* what() const noexcept override { return "a destroyed object was reached through a reference"; }
};

template <typename T> T* Ref<T>::operator->() const {
    T* p = Get();
    if (!p) throw MissingReference();
    return p;
}

template <typename T, typename U> Ref<T> RefCast(const Ref<U>& ref) { return Ref<T>(dynamic_cast<T*>(ref.Get())); }

} // namespace engine
