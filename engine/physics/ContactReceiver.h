#pragma once

namespace engine {

class Collider;
class Collider2D;
struct Collision;
struct Collision2D;

// Mix into a component (usually a Behaviour) to be told about contacts:
//
//   class Chunk : public engine::Behaviour, public engine::ContactReceiver {
//       void OnCollisionEnter(const engine::Collision& c) override { ... }
//   };
//
// A receiver hears the contacts of the colliders on its own object and, when
// its object carries a body, of every collider riding with that body. Each
// begin and end is told once, in the contacts phase right after the physics
// step that found it; stays are told every step in between. Receivers on
// switched-off behaviours are still told (so a contact can switch one on);
// receivers on inactive objects are not. When one side of a contact is
// destroyed, the other side hears no end for it.
class ContactReceiver {
public:
    ContactReceiver();
    virtual ~ContactReceiver();
    ContactReceiver(const ContactReceiver&);
    ContactReceiver& operator=(const ContactReceiver&) = default;

    virtual void OnTriggerEnter(Collider& other) {}
    virtual void OnTriggerStay(Collider& other) {}
    virtual void OnTriggerExit(Collider& other) {}
    virtual void OnCollisionEnter(const Collision& collision) {}
    virtual void OnCollisionStay(const Collision& collision) {}
    virtual void OnCollisionExit(const Collision& collision) {}
    // A joint on this object broke under a force above its limit (it is then destroyed).
    virtual void OnJointBreak(float breakForce) {}

    virtual void OnTriggerEnter2D(Collider2D& other) {}
    virtual void OnTriggerStay2D(Collider2D& other) {}
    virtual void OnTriggerExit2D(Collider2D& other) {}
    virtual void OnCollisionEnter2D(const Collision2D& collision) {}
    virtual void OnCollisionStay2D(const Collision2D& collision) {}
    virtual void OnCollisionExit2D(const Collision2D& collision) {}

    // How many receivers exist; the physics worlds skip building contact
    // records while there are none.
    static int liveCount();
};

} // namespace engine
