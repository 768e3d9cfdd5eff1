// What the animation module does with the serial module: controller files come
// from the resource folder, controllers are assets that template fields name,
// and the Animator is a component templates can carry.
#include "engine/anim/AnimDefaults.h"
#include "engine/anim/Animator.h"
#include "engine/serial/Assets.h"
#include "engine/serial/Resources.h"
#include "engine/serial/TypeRegistry.h"

namespace engine {

namespace anim_detail {
std::optional<std::string> ReadControllerText(const std::string& name) {
    return Resources::LoadText("Animators/" + name);
}
} // namespace anim_detail

void Animator::VisitFields(FieldVisitor& v) {
    v("controller", controllerField);
    v("speed", speed);
    v("updateMode", updateMode);
    v("keepStateOnDisable", keepStateOnDisable);
}

namespace {
bool RegisterAnimTypes() {
    TypeRegistry::RegisterComponent<Animator>("Animator");
    Assets::RegisterLoader<AnimatorController>(
        [](const std::string& name) { return AnimatorController::Load(name); });
    return true;
}
// Linked in with every program that makes animators (the vtable names VisitFields above).
[[maybe_unused]] const bool registered = RegisterAnimTypes();
} // namespace

} // namespace engine
