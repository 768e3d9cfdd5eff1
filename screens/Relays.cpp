/*
 * Prepares colliders for 3D trigger volumes and fires the 2D proximity event; the plain relays are
 * only registered here.
 */
#include "screens/Relays.h"

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/serial/TypeRegistry.h"

BREW_REGISTER_COMPONENT(TriggerRelay)
BREW_REGISTER_COMPONENT(Trigger2DRelay)
BREW_REGISTER_COMPONENT(CollisionRelay)
BREW_REGISTER_COMPONENT(Collision2DRelay)
BREW_REGISTER_COMPONENT(Trigger3D)
BREW_REGISTER_COMPONENT(ProximityTrigger)

engine::Ref<engine::Collider> Trigger3D::col() {
    // An empty cache is looked up again, so a collider added later is still found.
    if (!_col) _col = GetComponent<engine::Collider>();
    return _col;
}

void Trigger3D::Awake() {
    // Scenes hand a trigger exactly one mesh collider; anything else is left as it is.
    if (auto mesh = GetComponent<engine::MeshCollider>()) {
        mesh->SetConvex(true);
        mesh->SetIsTrigger(true);
    }
}

void Trigger3D::FinishCollider(engine::GameObject& go, engine::Collider& kept) {
    if (auto mesh = go.GetComponent<engine::MeshCollider>()) mesh->SetConvex(true);
    kept.SetIsTrigger(true);
    int layer = engine::LayerMask::NameToLayer("Trigger");
    // A negative index leaves the object on its present layer.
    if (layer >= 0) go.SetLayer(layer);
}

void ProximityTrigger::OnTriggerEnter2D(engine::Collider2D& other) {
    if (!other.owner() || !other.owner()->CompareTag("Player")) return;
    // Without a listener the object stays on, so the first entry after someone subscribes still
    // counts.
    if (!OnTrigger.hasListeners()) return;
    OnTrigger.Invoke();
    gameObject()->SetActive(false);
}
