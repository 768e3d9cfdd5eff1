#pragma once
// What the animation module takes from the modules beside it: the resource
// folder for controller files and the renderers' material values.
#include "engine/core/internal/EngineOnly.h"

#include <optional>
#include <string>

namespace engine::anim_detail {

// The text of the controller resource "Animators/<name>", when there is one.
std::optional<std::string> ReadControllerText(const std::string& name);
// Registers the renderers' material binder. Runs once.
void InstallDefaultBinders();

} // namespace engine::anim_detail
