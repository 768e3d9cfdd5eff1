#include "engine/render/MeshFilter.h"

namespace engine {

MeshFilter::~MeshFilter() = default;

void MeshFilter::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
    meshPtr = std::move(mesh);
    ownsCopy = false;
}

std::shared_ptr<Mesh> MeshFilter::mesh() {
    if (meshPtr && !ownsCopy) {
        auto copy = std::make_shared<Mesh>(*meshPtr);
        copy->SetName(meshPtr->name() + " Instance");
        meshPtr = std::move(copy);
        ownsCopy = true;
    }
    return meshPtr;
}

void MeshFilter::SetMesh(std::shared_ptr<Mesh> mesh) {
    meshPtr = std::move(mesh);
    ownsCopy = meshPtr != nullptr;
}

} // namespace engine
