/*
 * Asks the camera on the same object for a depth texture once, in Start; without a camera it logs
 * a warning and changes nothing.
 */
#include "minigames/SetCamDepthTextureMode.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/serial/TypeRegistry.h"

BREW_REGISTER_COMPONENT(SetCamDepthTextureMode)

void SetCamDepthTextureMode::Start() {
    if (auto cam = GetComponent<engine::Camera>())
        cam->SetDepthTextureMode(engine::DepthTextureMode::Depth);
    else
        engine::Log::Warning("SetCamDepthTextureMode: \"" + gameObject()->name() + "\" has no camera");
}
