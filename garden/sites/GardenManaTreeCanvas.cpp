#include "garden/sites/GardenManaTreeCanvas.h"

#include "engine/math/Quat.h"
#include "engine/render/Camera.h"
#include "engine/serial/TypeRegistry.h"

BREW_REGISTER_COMPONENT(GardenManaTreeCanvas)

void GardenManaTreeCanvas::Start() {
    if (!canvas) canvas = GetComponent<engine::Canvas>();
    auto cam = engine::Camera::main();
    if (!cam) return;
    if (canvas) canvas->worldCamera = cam;
    transform()->SetRotation(engine::LookRotation(cam->transform()->forward()));
}
