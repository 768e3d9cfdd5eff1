#pragma once
namespace engine {
// Makes the camera and light known to templates and scenes by class name.
void RegisterRenderTypes();
} // namespace engine
