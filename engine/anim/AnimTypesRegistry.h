#pragma once
namespace engine {
// Makes the Animator known to templates by class name, controllers loadable by
// name, and the transform and material values bindable by clips.
void RegisterAnimTypes();
} // namespace engine
