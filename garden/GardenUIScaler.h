#pragma once
// Keeps a world-space label readable at every zoom: half its size with the
// garden camera closest, two and a half times at the farthest. The size
// follows the camera's zoom however the camera got there (a pinch, the wheel,
// a world loading with its saved pose): it is read from the camera after every
// frame, not only when a zoom is announced. On a site's panel the panel's
// one pose takes the zoom size (GardenPanelInView::Compose).
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/math/MathTypes.h"

class GardenPanelInView;

class GardenUIScaler : public engine::Behaviour {
public:
    // Raised with the normalised zoom (0 closest, 1 farthest) when it changes.
    inline static engine::Event<float> OnGUIScaled;

    engine::Vector3 scale{1.0f, 1.0f, 1.0f};

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    void GUIScaled(float ns);
    // The zoom size for the camera as it stands: 2 x ns + 0.5.
    static float ZoomSize();
    // Makes the label `by` times its own size, now and at every later zoom.
    void Enlarge(float by);

private:
    engine::Event<float>::Handle listener = 0;
    // The panel whose pose takes the size, once found (it may be added after the scaler).
    engine::Ref<GardenPanelInView> panel;
    static float CurrentZoomNormalized();
};
