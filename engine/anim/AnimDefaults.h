#pragma once
// What the animation module takes from the modules built beside it, when they
// are: the resource folder for controller files and the renderers' material
// values. Each has a stand-in for builds without that module.
#include <optional>
#include <string>

namespace engine::anim_detail {

// The text of the controller resource "Animators/<name>", when there is one.
std::optional<std::string> ReadControllerText(const std::string& name);
// Registers the property binders of the modules that are linked in. Runs once.
void InstallDefaultBinders();

} // namespace engine::anim_detail
