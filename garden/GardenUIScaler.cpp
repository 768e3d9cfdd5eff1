#include "garden/GardenUIScaler.h"

#include "engine/core/GameObject.h"
#include "engine/serial/TypeRegistry.h"
#include "garden/GardenController.h"
#include "garden/GardenPanelInView.h"

BREW_REGISTER_COMPONENT(GardenUIScaler)

float GardenUIScaler::CurrentZoomNormalized() {
    auto c = GardenController::Current();
    return c ? c->currentZoomNormalized() : 0.0f;
}

void GardenUIScaler::Awake() {
    scale = transform()->localScale();
    GUIScaled(CurrentZoomNormalized());
}

void GardenUIScaler::OnEnable() {
    engine::Ref<GardenUIScaler> self(this);
    listener = OnGUIScaled.AddListener([self](float ns) {
        if (self) self->GUIScaled(ns);
    });
    GUIScaled(CurrentZoomNormalized());
}

void GardenUIScaler::OnDisable() {
    OnGUIScaled.RemoveListener(listener);
    listener = 0;
}

float GardenUIScaler::ZoomSize() { return 2.0f * CurrentZoomNormalized() + 0.5f; }

void GardenUIScaler::LateUpdate() { GUIScaled(CurrentZoomNormalized()); }

void GardenUIScaler::GUIScaled(float ns) {
    if (!panel) panel = GetComponent<GardenPanelInView>();
    if (panel) {
        panel->Compose();
        return;
    }
    const engine::Vector3 size = scale * (2.0f * ns + 0.5f);
    if (transform()->localScale() != size) transform()->SetLocalScale(size);
}

void GardenUIScaler::Enlarge(float by) {
    // Its own size and the size it shows now both grow, whether or not it has
    // taken its own size yet: it takes that from what it shows.
    scale *= by;
    transform()->SetLocalScale(transform()->localScale() * by);
}
