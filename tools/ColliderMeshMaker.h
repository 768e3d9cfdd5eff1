#pragma once
// Sweeps one collider ring along a path's saved path points: one child mesh
// collider per run of segments between gaps.
#include <vector>

#include "engine/core/Component.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Mesh.h"
#include "tools/RoadMeshMaker.h"

class ColliderMeshMaker : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::MeshCollider>> colliders;
    engine::Ref<LineTool> lineTool;
    static inline std::vector<RoadMeshMaker::MeshData> meshData;

    void SetMesh();
    // False, with a log line and m untouched, when the ring is broken. An empty
    // run gives an empty mesh.
    static bool SetMesh(engine::Mesh& m, const RoadMeshMaker::Run& sp, bool isShortcut);
    static bool RingValid();

    void Start() override;
    void OnValidate() override;
    void VisitFields(engine::FieldVisitor& v) override;
};
