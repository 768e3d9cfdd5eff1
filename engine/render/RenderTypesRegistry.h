#pragma once
namespace engine {
// Makes the cameras, lights, mesh filters and renderers known to templates and
// scenes by class name, and meshes, materials and textures loadable by name.
void RegisterRenderTypes();
} // namespace engine
