// What the animation module does with the serial module: controller files come
// from the resource folder, controllers are assets that template fields name,
// and the Animator is a component templates can carry.
#include "engine/anim/internal/AnimDefaults.h"
#include "engine/anim/AnimTypesRegistry.h"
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

void RegisterAnimTypes() {
    TypeRegistry::RegisterComponent<Animator>("Animator");
    Assets::RegisterLoader<AnimatorController>(
        [](const std::string& name) { return AnimatorController::Load(name); });
    anim_detail::InstallDefaultBinders();
}

} // namespace engine
