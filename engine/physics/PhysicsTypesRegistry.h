#pragma once
namespace engine {
// Makes the bodies, colliders and joints (3D and 2D) known to templates and
// scenes by class name, and physic materials loadable by name.
void RegisterPhysicsTypes();
} // namespace engine
