// The render components' fields as templates and scenes write them.
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/serial/Field.h"
#include "engine/serial/TypeRegistry.h"

namespace engine {

// Each call pairs a file key with the member behind it, and the two names may differ: "depth" goes
// with drawDepth. The key is the format that templates and scenes use, so renaming one breaks
// existing files while renaming a member does not.
void Camera::VisitFields(FieldVisitor& v) {
    v("orthographic", ortho);
    v("orthographicSize", orthoSize);
    v("fieldOfView", fov);
    v("nearClipPlane", nearClip);
    v("farClipPlane", farClip);
    v("clearFlags", clear);
    v("backgroundColor", background);
    v("depth", drawDepth);
    v("cullingMask", mask);
}

void Light::VisitFields(FieldVisitor& v) {
    v("type", lightType);
    v("color", lightColor);
    v("intensity", lightIntensity);
    v("range", lightRange);
    v("shadows", shadowType);
    v("shadowStrength", strength);
    v("cullingMask", mask);
}

void RegisterRenderTypes() {
    // The static's initializer runs on the first call only, so repeated calls do not register the
    // types again.
    static const bool registered = [] {
        TypeRegistry::RegisterComponent<Camera>("Camera");
        TypeRegistry::RegisterComponent<Light>("Light");
        return true;
    }();
    (void)registered;
}

} // namespace engine
