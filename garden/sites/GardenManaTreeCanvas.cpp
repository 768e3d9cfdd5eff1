/*
 * Finds the bubble's canvas on start if none was assigned, and turns it towards the camera.
 */
#include "garden/sites/GardenManaTreeCanvas.h"

#include "engine/math/Quat.h"
#include "engine/render/Camera.h"
#include "engine/serial/TypeRegistry.h"

BREW_REGISTER_COMPONENT(GardenManaTreeCanvas)

void GardenManaTreeCanvas::Start() {
    if (!canvas) canvas = GetComponent<engine::Canvas>();
    if (canvas) canvas->facesCamera = true;
}
