#pragma once
#include "engine/core/Component.h"
#include "engine/math/MathTypes.h"
#include "engine/render/RenderTypes.h"

namespace engine {

// A directional light shines along its object's +z; a point light reaches range.
// Up to four lights light a frame (directional ones first, then the brightest
// points); the first directional light with shadows on casts the shadow.
class Light : public Behaviour {
public:
    Light();
    ~Light() override;

    LightType type() const { return lightType; }
    void SetType(LightType t) { lightType = t; }
    const Color& color() const { return lightColor; }
    void SetColor(const Color& c) { lightColor = c; }
    float intensity() const { return lightIntensity; }
    void SetIntensity(float v) { lightIntensity = v; }
    float range() const { return lightRange; }
    void SetRange(float v) { lightRange = v; }
    LightShadows shadows() const { return shadowType; }
    void SetShadows(LightShadows s) { shadowType = s; }
    float shadowStrength() const { return strength; }
    void SetShadowStrength(float v) { strength = v; }
    int cullingMask() const { return mask; }
    void SetCullingMask(int v) { mask = v; }

    void VisitFields(FieldVisitor& visitor) override;

    int registryIndex = -1;

private:
    LightType lightType = LightType::Directional;
    Color lightColor{1, 1, 1, 1};
    float lightIntensity = 1.0f;
    float lightRange = 10.0f;
    LightShadows shadowType = LightShadows::None;
    float strength = 1.0f;
    int mask = -1;
};

} // namespace engine
