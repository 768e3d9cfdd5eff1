/*
 * Builds mesh colliders along a path by sweeping the static ring meshData, which all instances
 * share, over each run of path points. The member SetMesh splits the path into runs, matches the
 * child colliders to them and fills one new mesh per run through the static SetMesh. Start
 * triggers this in play and OnValidate outside it.
 */
#include "engine/core/Application.h"
#include "tools/ColliderMeshMaker.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/serial/Field.h"
#include "engine/serial/TypeRegistry.h"
#include "tools/LineTool.h"
#include "tools/RoadProfiles.h"
#include "tools/RunChildren.h"

BREW_REGISTER_COMPONENT(ColliderMeshMaker)

using engine::Vector2;
using engine::Vector3;
using MeshData = RoadMeshMaker::MeshData;

bool ColliderMeshMaker::RingValid() {
    RoadProfiles::ApplyDefaults();
    // Four is the least because each end cap is built from the ring's last four entries.
    if (meshData.size() >= 4) return true;
    engine::Log::Warning("ColliderMeshMaker: the collider ring needs four or more entries (has " +
                         std::to_string(meshData.size()) + "); no collider is built");
    return false;
}

bool ColliderMeshMaker::SetMesh(engine::Mesh& m, const RoadMeshMaker::Run& sp, bool) {
    if (!RingValid()) return false;
    RoadMeshMaker::Sweep sweep;
    // front() and back() need at least one point, so an empty run skips the sweep and Into writes
    // out an empty one.
    if (!sp.empty()) {
        sweep.AddStrips(sp, {&meshData});
        // The ring's last four entries close the ends.
        sweep.AddCap(sp.front(), meshData, false, [](const MeshData& e) { return Vector2(0.0f, e.uv.y); });
        // The end cap's u is scaled by the last point's index: in a run of 5 points, an entry with
        // uv.x = 1 gets u = 4.
        const float lastIndex = static_cast<float>(sp.size() - 1);
        sweep.AddCap(sp.back(), meshData, true,
                     [lastIndex](const MeshData& e) { return Vector2(e.uv.x * lastIndex, e.uv.y); });
    }
    sweep.Into(m);
    return true;
}

void ColliderMeshMaker::SetMesh() {
    if (!lineTool) lineTool = GetComponent<LineTool>();
    std::vector<RoadMeshMaker::Run> runs;
    if (!RoadMeshMaker::SplitIntoRuns(lineTool.Get(), runs)) return;
    // Checked before the children are matched, so a broken ring leaves the existing colliders as
    // they are.
    if (!RingValid()) return;

    RunChildren::Match(
        colliders, *transform(), runs.size(), "RoadColliderObject",
        [](engine::GameObject& go) { return go.AddComponent<engine::MeshCollider>(); },
        [](engine::MeshCollider&) {});
    // colliders is indexed by run, so this loop relies on Match having left an entry for each run.
    for (size_t i = 0; i < runs.size(); ++i) {
        engine::GameObject& go = *colliders[i]->gameObject();
        // Shown in the hierarchy, but rebuilt from the path rather than saved.
        RunChildren::Mark(go, static_cast<int>(engine::HideFlags::NotSaved));
        auto mesh = std::make_shared<engine::Mesh>("RoadColliderMesh");
        SetMesh(*mesh, runs[i], false);
        // A convex collider would fill in the hollows of a bending path; this one has to follow
        // the swept surface.
        colliders[i]->SetConvex(false);
        colliders[i]->SetSharedMesh(mesh);
    }
}

void ColliderMeshMaker::Start() {
    if (engine::Application::isPlaying()) SetMesh();
}

void ColliderMeshMaker::OnValidate() {
    if (!engine::Application::isPlaying()) SetMesh();
}

void ColliderMeshMaker::VisitFields(engine::FieldVisitor& v) {
    v("colliders", colliders);
    v("lineTool", lineTool);
}
