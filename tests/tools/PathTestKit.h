#pragma once
// Paths for the geometry tool suites.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/math/Quat.h"
#include "engine/serial/Resources.h"
#include "tools/ColliderMeshMaker.h"
#include "tools/LineTool.h"
#include "tools/RoadMeshMaker.h"

namespace path_test {

inline void ExpectNear(const engine::Vector3& a, const engine::Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

inline ShapePoint Point(const engine::Vector3& at,
                        const engine::Quaternion& rot = engine::Quaternion(1, 0, 0, 0)) {
    ShapePoint p;
    p.position = at;
    p.rot = rot;
    return p;
}

// A path object whose control points lie at `points`, every rotation the identity
// (handles along +z); rebuilt once.
inline engine::Ref<LineTool> MakePath(const std::vector<engine::Vector3>& points, const char* name = "Path") {
    engine::Resources::Install();
    auto tool = engine::GameObject::Create(name)->AddComponent<LineTool>();
    for (const auto& p : points)
        tool->shapePoints.push_back(Point(p));
    tool->OnValueChanged();
    return tool;
}

// Five control points straight along z, ten units apart.
inline std::vector<engine::Vector3> Straight(int count, float spacing = 10) {
    std::vector<engine::Vector3> out;
    for (int i = 0; i < count; ++i)
        out.emplace_back(0, 0, spacing * static_cast<float>(i));
    return out;
}

// The makers' profiles as shipped.
inline void UseShippedProfiles() {
    RoadMeshMaker::meshDataList.clear();
    RoadMeshMaker::meshDataListGlobal.clear();
    RoadMeshMaker::meshMaterial.reset();
    ColliderMeshMaker::meshData.clear();
}

} // namespace path_test
