/*
 * Provides a contact recorder and builders for simple 3D scenes. ContactLog is added to an object,
 * takes the engine's contact calls and turns them into public counters and lists that a test reads
 * after stepping. The builders create one object each and return the part that tests go on to use:
 * the object, its body or its collider.
 */
#pragma once
// Small scene builders shared by the physics suites.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/ContactReceiver.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace physics_test {

// Counts every contact call it hears and remembers the records.
class ContactLog : public engine::Behaviour, public engine::ContactReceiver {
public:
    // The 3D and 2D counters are kept apart, so a call that arrives through the wrong set is
    // visible in a test.
    int triggerEnter = 0, triggerStay = 0, triggerExit = 0;
    int collisionEnter = 0, collisionStay = 0, collisionExit = 0;
    int trigger2DEnter = 0, trigger2DStay = 0, trigger2DExit = 0;
    int collision2DEnter = 0, collision2DStay = 0, collision2DExit = 0;
    int jointBreaks = 0;
    // Held by value, so the records can still be read after the call that delivered them has
    // returned.
    std::vector<engine::Collision> collisionEnters;
    std::vector<engine::Collision2D> collision2DEnters;
    std::vector<std::string> triggerOthers;
    // Optional hook that runs inside the stay call, letting a test act in the middle of contact
    // handling; when empty it is skipped.
    std::function<void()> onCollisionStay;

    void OnTriggerEnter(engine::Collider& other) override {
        ++triggerEnter;
        // Stores the name and not a reference, so the entry stays readable after the other object
        // is destroyed.
        triggerOthers.push_back(other.owner()->name());
    }
    void OnTriggerStay(engine::Collider&) override { ++triggerStay; }
    void OnTriggerExit(engine::Collider&) override { ++triggerExit; }
    void OnCollisionEnter(const engine::Collision& c) override {
        ++collisionEnter;
        collisionEnters.push_back(c);
    }
    void OnCollisionStay(const engine::Collision&) override {
        ++collisionStay;
        if (onCollisionStay) onCollisionStay();
    }
    void OnCollisionExit(const engine::Collision&) override { ++collisionExit; }
    void OnJointBreak(float) override { ++jointBreaks; }
    void OnTriggerEnter2D(engine::Collider2D&) override { ++trigger2DEnter; }
    void OnTriggerStay2D(engine::Collider2D&) override { ++trigger2DStay; }
    void OnTriggerExit2D(engine::Collider2D&) override { ++trigger2DExit; }
    void OnCollisionEnter2D(const engine::Collision2D& c) override {
        ++collision2DEnter;
        collision2DEnters.push_back(c);
    }
    void OnCollisionStay2D(const engine::Collision2D&) override { ++collision2DStay; }
    void OnCollisionExit2D(const engine::Collision2D&) override { ++collision2DExit; }
};

// Centred half a unit under topY with height 1, so the upper face is at topY. It has no body and
// is therefore static.
inline engine::Ref<engine::GameObject> Floor(float topY = 0.0f, const std::string& name = "Floor") {
    auto go = engine::GameObject::Create(name);
    go->transform()->SetPosition(engine::Vector3(0, topY - 0.5f, 0));
    go->AddComponent<engine::BoxCollider>()->SetSize(engine::Vector3(20, 1, 20));
    return go;
}

// The collider is added before the body, and the body is returned; owner() leads back to the
// object.
inline engine::Ref<engine::Rigidbody> Ball(const engine::Vector3& at, float radius = 0.5f,
                                           const std::string& name = "Ball") {
    auto go = engine::GameObject::Create(name);
    go->transform()->SetPosition(at);
    go->AddComponent<engine::SphereCollider>()->SetRadius(radius);
    return go->AddComponent<engine::Rigidbody>();
}

// Adds no body, so the box is a static obstacle until a test gives it one.
inline engine::Ref<engine::BoxCollider> Box(const engine::Vector3& at, const engine::Vector3& size,
                                            const std::string& name = "Box") {
    auto go = engine::GameObject::Create(name);
    go->transform()->SetPosition(at);
    auto box = go->AddComponent<engine::BoxCollider>();
    box->SetSize(size);
    return box;
}

} // namespace physics_test
