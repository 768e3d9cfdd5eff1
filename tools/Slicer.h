#pragma once
// Cuts the mesh of a scene object by a plane into two new scene objects, one per
// side, each with its half mesh, a convex mesh collider and a rigid body. The
// plane is in the object's own mesh coordinates. The source is left as it is.
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/math/Geometry.h"
#include "engine/render/Mesh.h"

class Sliceable;

class Slicer {
public:
    // Positive piece first, negative second.
    using Pieces = std::array<engine::Ref<engine::GameObject>, 2>;

    // Both pieces, also when one side is empty; the empty one then gets neither
    // a collider nor a body. Throws NotSupportedException for an object without
    // Sliceable. A mesh that cannot be cut is refused with a log line: both
    // references come back empty and nothing is made.
    static Pieces Slice(const engine::Plane& plane, const engine::Ref<engine::GameObject>& objectToCut);
    // Makes and activates both pieces only when the cut leaves something on
    // either side, then hands them to onResult when it is given.
    static void AsyncSlice(const engine::Plane& plane, const engine::Ref<engine::GameObject>& objectToCut,
                           const std::function<void(const Pieces&)>& onResult);

    // A new object at the scene root with a mesh filter holding mesh, the
    // source's materials, a Sliceable with the source's flags (sharing off) and
    // the source's local scale, world rotation, world position and tag.
    static engine::Ref<engine::GameObject> CreatePiece(engine::GameObject& source,
                                                       const Sliceable& sourceSliceable,
                                                       const std::string& name,
                                                       std::shared_ptr<engine::Mesh> mesh);
    // A convex mesh collider on mesh and an interpolated rigid body.
    static void SetUpPhysics(engine::GameObject& piece, const std::shared_ptr<engine::Mesh>& mesh,
                             bool useGravity);

private:
    // The source's Sliceable (throws without one) when its mesh can be cut; else
    // logs why and gives nullptr.
    static Sliceable* CheckSource(const engine::Ref<engine::GameObject>& objectToCut,
                                  std::shared_ptr<engine::Mesh>& mesh);
};
