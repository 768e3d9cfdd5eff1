#include "engine/render/MeshFilter.h"

#include "engine/serial/Field.h"

namespace engine {

MeshFilter::~MeshFilter() = default;

void MeshFilter::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
    meshPtr = std::move(mesh);
}

// The filter's own copy is the one it made last: a mesh written over it by a
// template or a copy is shared again.
std::shared_ptr<Mesh> MeshFilter::mesh() {
    if (meshPtr && meshPtr.get() != ownCopy) {
        auto copy = std::make_shared<Mesh>(*meshPtr);
        copy->SetName(meshPtr->name() + " Instance");
        meshPtr = std::move(copy);
        ownCopy = meshPtr.get();
    }
    return meshPtr;
}

void MeshFilter::SetMesh(std::shared_ptr<Mesh> mesh) {
    meshPtr = std::move(mesh);
    ownCopy = meshPtr.get();
}

void MeshFilter::VisitFields(FieldVisitor& v) {
    v("sharedMesh", meshPtr);
}

} // namespace engine
