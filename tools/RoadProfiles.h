#pragma once
// The cross-sections the road and collider makers sweep along a path, kept as
// a data asset ("RoadProfiles") so a designer can replace them.
#include <string>
#include <vector>

#include "engine/core/DataAsset.h"
#include "engine/math/MathTypes.h"
#include "tools/RoadMeshMaker.h"

class RoadProfiles : public engine::ScriptableObject {
public:
    // Road strips, each of two or more entries.
    std::vector<RoadMeshMaker::MeshDataList> roadStrips;
    // The four vertices of each end cap.
    std::vector<RoadMeshMaker::MeshData> roadCaps;
    // The road meshes' material.
    std::string roadShader = "Standard";
    engine::Color roadColor = engine::Color(0.45f, 0.36f, 0.28f);
    // The collider ring, four or more entries (its last four also close the ends).
    std::vector<RoadMeshMaker::MeshData> colliderRing;

    // Fills the makers' profiles from the asset where they are still empty.
    static void ApplyDefaults();

    void VisitFields(engine::FieldVisitor& v);
};
