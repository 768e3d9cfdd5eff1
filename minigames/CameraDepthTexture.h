#pragma once
// Makes its camera render a depth texture of the kinds a designer picked, for
// shaders that sample the scene's depth (the liquid's shoreline and foam).
#include "engine/core/Component.h"
#include "engine/render/RenderTypes.h"

class CameraDepthTexture : public engine::Behaviour {
public:
    engine::DepthTextureMode depthTextureMode = engine::DepthTextureMode::None;

    void VisitFields(engine::FieldVisitor& v) override;
    void Awake() override { Apply(); }
    // A designer's edit takes effect at once.
    void OnValidate() override { Apply(); }

private:
    void Apply();
};
