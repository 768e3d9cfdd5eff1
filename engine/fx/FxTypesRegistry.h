#pragma once
namespace engine {
// Makes the particle system known to templates and scenes by class name.
void RegisterFxTypes();
} // namespace engine
