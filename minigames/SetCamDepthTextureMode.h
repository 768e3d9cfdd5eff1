#pragma once
// Switches its camera's depth texture on when the scene starts.
#include "engine/core/Component.h"

class SetCamDepthTextureMode : public engine::Behaviour {
public:
    void Start() override;
};
