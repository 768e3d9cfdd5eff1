#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/render/Mesh.h"

namespace engine {

// Holds the mesh that the object's MeshRenderer draws (and colliders may read).
class MeshFilter : public Component {
public:
    MeshFilter() = default;
    ~MeshFilter() override;

    const std::shared_ptr<Mesh>& sharedMesh() const { return meshPtr; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh);
    // This filter's own copy of the shared mesh, made on the first read; edits to
    // it leave other users of the shared mesh untouched. Empty stays empty.
    std::shared_ptr<Mesh> mesh();
    void SetMesh(std::shared_ptr<Mesh> mesh);

    // sharedMesh, by name: a glTF file or a built-in primitive.
    void VisitFields(FieldVisitor& visitor) override;

private:
    std::shared_ptr<Mesh> meshPtr;
    const Mesh* ownCopy = nullptr;
};

} // namespace engine
