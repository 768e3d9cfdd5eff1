/*
 * Copies the listed transforms' positions into the mesh that Init creates; before Init, Update
 * does nothing.
 */
#include "minigames/VertexMeshAtPositions.h"

#include "engine/serial/TypeRegistry.h"

BREW_REGISTER_COMPONENT(VertexMeshAtPositions)

void VertexMeshAtPositions::VisitFields(engine::FieldVisitor& v) {
    v("positions", positions);
}

void VertexMeshAtPositions::Init() {
    m = std::make_shared<engine::Mesh>();
    UpdateMesh();
}

void VertexMeshAtPositions::Update() {
    UpdateMesh();
}

void VertexMeshAtPositions::UpdateMesh() {
    if (!m) return;
    std::vector<engine::Vector3> vertices;
    vertices.reserve(positions.size());
    // A skipped entry moves the later vertices down: with the second of three gone, the third
    // becomes vertex 1.
    for (auto& t : positions)
        if (t) vertices.push_back(t->position());
    m->SetVertices(std::move(vertices));
}
