#pragma once
// Contact notifications of one object turned into callbacks other objects can
// subscribe to, so a controller need not sit on the object with the collider.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/ContactReceiver.h"
#include "engine/physics/MeshCollider.h"
#include "framework/EditorActions.h"

enum class RelayEventType { Enter = 0, Stay = 1, Exit = 2 };

class TriggerRelay : public engine::Behaviour, public engine::ContactReceiver {
public:
    std::function<void(engine::Collider&, RelayEventType)> onTriggerEvent;

    void OnTriggerEnter(engine::Collider& other) override { Relay(other, RelayEventType::Enter); }
    void OnTriggerStay(engine::Collider& other) override { Relay(other, RelayEventType::Stay); }
    void OnTriggerExit(engine::Collider& other) override { Relay(other, RelayEventType::Exit); }

private:
    void Relay(engine::Collider& other, RelayEventType type) {
        if (onTriggerEvent) onTriggerEvent(other, type);
    }
};

class Trigger2DRelay : public engine::Behaviour, public engine::ContactReceiver {
public:
    std::function<void(engine::Collider2D&, RelayEventType)> onTrigger2DEvent;

    void OnTriggerEnter2D(engine::Collider2D& other) override { Relay(other, RelayEventType::Enter); }
    void OnTriggerStay2D(engine::Collider2D& other) override { Relay(other, RelayEventType::Stay); }
    void OnTriggerExit2D(engine::Collider2D& other) override { Relay(other, RelayEventType::Exit); }

private:
    void Relay(engine::Collider2D& other, RelayEventType type) {
        if (onTrigger2DEvent) onTrigger2DEvent(other, type);
    }
};

class CollisionRelay : public engine::Behaviour, public engine::ContactReceiver {
public:
    std::function<void(const engine::Collision&, RelayEventType)> onCollisionEvent;

    void OnCollisionEnter(const engine::Collision& c) override { Relay(c, RelayEventType::Enter); }
    void OnCollisionStay(const engine::Collision& c) override { Relay(c, RelayEventType::Stay); }
    void OnCollisionExit(const engine::Collision& c) override { Relay(c, RelayEventType::Exit); }

private:
    void Relay(const engine::Collision& c, RelayEventType type) {
        if (onCollisionEvent) onCollisionEvent(c, type);
    }
};

class Collision2DRelay : public engine::Behaviour, public engine::ContactReceiver {
public:
    std::function<void(const engine::Collision2D&, RelayEventType)> onCollision2DEvent;

    void OnCollisionEnter2D(const engine::Collision2D& c) override { Relay(c, RelayEventType::Enter); }
    void OnCollisionStay2D(const engine::Collision2D& c) override { Relay(c, RelayEventType::Stay); }
    void OnCollisionExit2D(const engine::Collision2D& c) override { Relay(c, RelayEventType::Exit); }

private:
    void Relay(const engine::Collision2D& c, RelayEventType type) {
        if (onCollision2DEvent) onCollision2DEvent(c, type);
    }
};

// A trigger volume that prepares its own collider and names itself as the sender.
class Trigger3D : public engine::Behaviour, public engine::ContactReceiver {
public:
    enum class EventType { Enter = 0, Stay = 1, Exit = 2 };

    engine::Event<EventType, engine::Collider&, Trigger3D&> onTriggerEvent;

    engine::Ref<engine::Collider> col();

    // Keeps the first collider of kind T (adding one when there is none),
    // removes every other collider and makes the kept one a trigger on the
    // "Trigger" layer.
    template <typename T> engine::Ref<T> EnsureCollider();

    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override { Relay(EventType::Enter, other); }
    void OnTriggerStay(engine::Collider& other) override { Relay(EventType::Stay, other); }
    void OnTriggerExit(engine::Collider& other) override { Relay(EventType::Exit, other); }

private:
    void Relay(EventType type, engine::Collider& other) { onTriggerEvent.Invoke(type, other, *this); }
    static void FinishCollider(engine::GameObject& go, engine::Collider& kept);
    engine::Ref<engine::Collider> _col;
};

template <typename T> engine::Ref<T> Trigger3D::EnsureCollider() {
    static_assert(std::is_base_of_v<engine::Collider, T>);
    auto go = gameObject();
    auto colliders = go->GetComponents<engine::Collider>();
    engine::Ref<T> kept;
    for (auto& c : colliders) {
        if (!kept) {
            if (auto* typed = dynamic_cast<T*>(c.Get())) {
                kept = engine::Ref<T>(typed);
                continue;
            }
        }
        // Immediate at design time, end of frame in play; either way the kept
        // collider must not be mistaken for the one the caller asked for.
        EditorActions::DestroyImmidiate(c);
    }
    if (!kept) kept = go->AddComponent<T>();
    FinishCollider(*go, *kept);
    _col = engine::Ref<engine::Collider>(kept.Get());
    return kept;
}

// Fires once when the player walks into it, then switches its object off.
class ProximityTrigger : public engine::Behaviour, public engine::ContactReceiver {
public:
    engine::Event<> OnTrigger;

    void OnTriggerEnter2D(engine::Collider2D& other) override;
};
