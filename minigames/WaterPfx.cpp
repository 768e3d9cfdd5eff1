/*
 * Readies a splash for one colour index: the index goes to the colour component before the
 * emitters' objects are switched on. Empty emitter and colour references are skipped, while a
 * missing vertex mesh stops the multi-point version before any emitter is switched on.
 */
#include "minigames/WaterPfx.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/serial/TypeRegistry.h"
#include "minigames/SetPSColors.h"
#include "minigames/VertexMeshAtPositions.h"

BREW_REGISTER_COMPONENT(WaterPfx)
BREW_REGISTER_COMPONENT(WaterPfxMultiPos)

void WaterPfx::VisitFields(engine::FieldVisitor& v) {
    v("setPSColors", setPSColors);
    v("pfx", pfx);
}

void WaterPfx::Init(int colorIdx) {
    if (!setPSColors) setPSColors = GetComponent<SetPSColors>();
    if (setPSColors) setPSColors->SetPS(colorIdx, "");
    for (auto& ps : pfx)
        if (ps) ps->gameObject()->SetActive(true);
}

void WaterPfxMultiPos::VisitFields(engine::FieldVisitor& v) {
    v("setPSColors", setPSColors);
    v("pfx", pfx);
    v("vertexMesh", vertexMesh);
}

void WaterPfxMultiPos::Init(int colorIdx, const std::vector<engine::Ref<engine::Transform>>& positions) {
    // Looked up afresh on every call, so it replaces a saved reference; setPSColors is looked up
    // only when empty.
    vertexMesh = GetComponent<VertexMeshAtPositions>();
    if (!vertexMesh) {
        engine::Log::Warning("WaterPfxMultiPos: \"" + gameObject()->name() + "\" has no vertex mesh to emit from");
        return;
    }
    if (!setPSColors) setPSColors = GetComponent<SetPSColors>();
    vertexMesh->positions = positions;
    vertexMesh->Init();
    if (setPSColors) setPSColors->SetPS(colorIdx, "");
    for (auto& ps : pfx) {
        if (!ps) continue;
        auto t = ps->transform();
        // The mesh points are already in world space, so a leftover offset or turn would move them
        // a second time. Scale is set locally, so this also relies on unscaled parents.
        t->SetPosition(engine::Vector3(0.0f));
        t->SetRotation(engine::Quaternion(1, 0, 0, 0));
        t->SetLocalScale(engine::Vector3(1.0f));
        ps->gameObject()->SetActive(true);
        ps->shape.shapeType = engine::ParticleSystemShapeType::Mesh;
        ps->shape.mesh = vertexMesh->m;
    }
}
