#pragma once
#include <any>
#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class GameObject;
class Transform;
struct RoutineState;
class Routine;
class RoutineHandle;
class FieldVisitor;

// Anything attached to a scene object. Owned by its GameObject.
class Component : public Object {
public:
    Component();
    ~Component() override;

    Ref<GameObject> gameObject() const;
    Ref<Transform> transform() const;
    GameObject* owner() const { return ownerObject; }

    // Names of the scene object, shared: a component has no name of its own.
    void SetName(std::string value) override;

    // Convenience lookups on the owning object.
    template <typename T> Ref<T> GetComponent() const;
    template <typename T> Ref<T> GetComponentInChildren(bool includeInactive = false) const;
    template <typename T> Ref<T> GetComponentInParent() const;
    template <typename T> std::vector<Ref<T>> GetComponentsInChildren(bool includeInactive = false) const;
    const std::string& tag() const;
    bool CompareTag(const std::string& t) const;

    // Designer-time hook: a value was edited. Tools and tests call it.
    virtual void OnValidate() {}

    // The component's saved fields, listed once in declaration order (base class
    // first). Templates, copies made by Instantiate and the debug menu all go
    // through this one list; FieldVisitor lives in engine/serial.
    virtual void VisitFields(FieldVisitor& visitor) {}

    // The class name without namespace ("RoutineHelper", "Camera"), as templates
    // and the type registry name classes.
    std::string TypeName() const;

private:
    friend class GameObject;
    friend class World;
    GameObject* ownerObject = nullptr;
    bool destroyPending = false;
};

// A component with an enabled flag and the lifecycle hooks the frame loop calls.
class Behaviour : public Component {
public:
    Behaviour();
    ~Behaviour() override;

    bool enabled() const { return isEnabled; }
    void SetEnabled(bool value);
    // Enabled and its object active in the hierarchy.
    bool isActiveAndEnabled() const;

    // Lifecycle hooks. Creation runs once, when the component is added to an active
    // object or on the object's first activation. Start runs once, before the first
    // frame or physics step the component takes part in.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // A behaviour that does not override one of these three is left out of
    // that walk once the default has run for it.
    virtual void Update() { unusedHooks |= kUpdateUnused; }
    virtual void LateUpdate() { unusedHooks |= kLateUpdateUnused; }
    virtual void FixedUpdate() { unusedHooks |= kFixedUpdateUnused; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool hasFocus) {}
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationQuit() {}

    // Timed routines run on this behaviour. Starting one runs its first step
    // before returning. They end when the object is switched off or destroyed.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

    // Messages by name: a behaviour registers the methods it answers to. The
    // creation message "Awake" is answered by every behaviour, and only runs the
    // creation hook if it has not run yet.
    using MessageHandler = std::function<void(const std::any& argument)>;
    void RegisterMessage(const std::string& name, MessageHandler handler);
    void RegisterMessage(const std::string& name, std::function<void()> handler);
    bool ReceiveMessage(const std::string& name, const std::any& argument);

    bool awakeCalled() const { return didAwake; }
    bool startCalled() const { return didStart; }

    // Marks the frame hooks that no class from Behaviour down to T declares,
    // so the world's walks leave such a behaviour out before its first call:
    // a behaviour that never becomes active (a site of a hidden world) would
    // otherwise be visited every frame. Where it cannot be told (an overload
    // set), the hook counts as used, and the default still marks it when it runs.
    template <typename T> void MarkUndeclaredHooks() {
        static_assert(std::is_base_of_v<Behaviour, T>);
        using Hook = void (Behaviour::*)();
        if constexpr (requires { { &T::FixedUpdate } -> std::same_as<Hook>; }) unusedHooks |= kFixedUpdateUnused;
        if constexpr (requires { { &T::Update } -> std::same_as<Hook>; }) unusedHooks |= kUpdateUnused;
        if constexpr (requires { { &T::LateUpdate } -> std::same_as<Hook>; }) unusedHooks |= kLateUpdateUnused;
    }

private:
    friend class GameObject;
    friend class World;
    friend class RoutineScheduler;
    bool isEnabled = true;
    bool didAwake = false;
    bool didStart = false;
    bool enabledHooked = false; // OnEnable ran and OnDisable has not yet
    static constexpr unsigned char kFixedUpdateUnused = 1, kUpdateUnused = 2, kLateUpdateUnused = 4; // bit = the world's walk
    unsigned char unusedHooks = 0;
    std::size_t worldSlot = 0; // its entry in the world's list of behaviours
    std::vector<std::weak_ptr<RoutineState>> routines;
    std::unordered_map<std::string, MessageHandler> messages;
};

// A new component of type T, its undeclared frame hooks marked when it is a
// behaviour: every path that makes components by type goes through here.
template <typename T, typename... Args> std::unique_ptr<T> MakeComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    if constexpr (std::is_base_of_v<Behaviour, T>) c->template MarkUndeclaredHooks<T>();
    return c;
}

} // namespace engine
