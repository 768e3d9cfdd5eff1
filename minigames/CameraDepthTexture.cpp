/*
 * Hands the chosen depth mode to the camera on the same object, on waking and after an edit;
 * without a camera it only logs a warning.
 */
#include "minigames/CameraDepthTexture.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/serial/TypeRegistry.h"

BREW_REGISTER_COMPONENT(CameraDepthTexture)

void CameraDepthTexture::VisitFields(engine::FieldVisitor& v) {
    v("depthTextureMode", depthTextureMode);
}

void CameraDepthTexture::Apply() {
    if (auto cam = GetComponent<engine::Camera>())
        cam->SetDepthTextureMode(depthTextureMode);
    else
        engine::Log::Warning("CameraDepthTexture: \"" + gameObject()->name() + "\" has no camera");
}
