#pragma once
// Keeps a world-space label readable at every zoom: half its size with the
// garden camera closest, two and a half times at the farthest.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/math/MathTypes.h"

class GardenUIScaler : public engine::Behaviour {
public:
    // Raised with the normalised zoom (0 closest, 1 farthest) when it changes.
    inline static engine::Event<float> OnGUIScaled;

    engine::Vector3 scale{1.0f, 1.0f, 1.0f};

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void GUIScaled(float ns);
    // Makes the label `by` times its own size, now and at every later zoom.
    void Enlarge(float by);

private:
    engine::Event<float>::Handle listener = 0;
    static float CurrentZoomNormalized();
};
