#pragma once
// A vertex-only mesh (no triangles) whose vertices are the world positions of
// a list of transforms, rebuilt every frame, so particle emitters that use it
// as their shape follow the pieces floating in the liquid.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"

class VertexMeshAtPositions : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::Transform>> positions;
    std::shared_ptr<engine::Mesh> m;

    void VisitFields(engine::FieldVisitor& v) override;
    void Update() override;

    void Init();
    // Transforms already destroyed (a piece the stir took) give no vertex.
    void UpdateMesh();
};
