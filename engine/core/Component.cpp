/*
 * Connects components to their owning object and behaviours to the world. Name, tag and transform
 * come from the owner, while enabling, routines and the creation hook are handed to the World
 * singleton. Named messages are the exception: each behaviour keeps its own handler table and
 * dispatches from it.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeName.h"
#include "engine/core/World.h"

namespace engine {

Component::Component() = default;
Component::~Component() = default;

Ref<GameObject> Component::gameObject() const { return Ref<GameObject>(ownerObject); }
Ref<Transform> Component::transform() const {
    return ownerObject ? Ref<Transform>(ownerObject->transformPtr()) : Ref<Transform>();
}
void Component::SetName(std::string value) {
    if (ownerObject) ownerObject->SetName(std::move(value));
}
// Needs an attached component, since the owner is dereferenced directly.
const std::string& Component::tag() const { return ownerObject->tag(); }
bool Component::CompareTag(const std::string& t) const { return ownerObject->CompareTag(t); }
// Typeid on the object gives its most derived class, even when called through a base reference.
std::string Component::TypeName() const { return ClassNameOf(typeid(*this)); }

Behaviour::Behaviour() = default;
Behaviour::~Behaviour() = default;

void Behaviour::SetEnabled(bool value) {
    if (isEnabled == value) return;
    World::Get().SetBehaviourEnabled(*this, value);
}

bool Behaviour::isActiveAndEnabled() const { return isEnabled && owner() && owner()->activeInHierarchy(); }

RoutineHandle Behaviour::StartRoutine(Routine routine) { return World::Get().StartRoutine(*this, std::move(routine)); }

void Behaviour::StopRoutine(const RoutineHandle& handle) {
    // A handle whose routine is already gone fails to lock, so stopping it again does nothing.
    if (auto s = handle.lock()) World::Get().StopRoutine(s);
}

void Behaviour::StopAllRoutines() {
    auto list = routines; // stopping may run destructors that start nothing, but be safe
    for (auto& w : list)
        if (auto s = w.lock()) World::Get().StopRoutine(s);
    routines.clear();
}

// Registering a name again replaces its earlier handler.
void Behaviour::RegisterMessage(const std::string& name, MessageHandler handler) {
    messages[name] = std::move(handler);
}

void Behaviour::RegisterMessage(const std::string& name, std::function<void()> handler) {
    // Wrapped to fit the common handler type, so both overloads share one table; the argument is
    // ignored.
    messages[name] = [h = std::move(handler)](const std::any&) { h(); };
}

// Returns whether the message was answered. "Awake" is settled before the table is searched, so it
// counts as answered even when the hook ran earlier.
bool Behaviour::ReceiveMessage(const std::string& name, const std::any& argument) {
    if (name == "Awake") {
        // Only components whose creation hook has not run take the creation
        // message, so nothing is set up twice.
        if (!didAwake) World::Get().RunAwake(*this);
        return true;
    }
    auto it = messages.find(name);
    if (it == messages.end()) return false;
    auto handler = it->second; // the handler may re-register itself
    handler(argument);
    return true;
}

} // namespace engine
