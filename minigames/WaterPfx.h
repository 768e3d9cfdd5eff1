#pragma once
// Splash effect templates. WaterPfx is a plain splash in one splat channel;
// WaterPfxMultiPos emits from many moving points at once: its emitters sit at
// the world origin and take as their shape a vertex mesh of the pieces' world
// positions, so the splashes come out where the pieces float.
#include <vector>

#include "engine/core/Transform.h"
#include "engine/fx/ParticleSystem.h"

class SetPSColors;
class VertexMeshAtPositions;

class WaterPfx : public engine::Behaviour {
public:
    engine::Ref<SetPSColors> setPSColors;
    std::vector<engine::Ref<engine::ParticleSystem>> pfx;

    void VisitFields(engine::FieldVisitor& v) override;
    void Init(int colorIdx);
};

class WaterPfxMultiPos : public engine::Behaviour {
public:
    engine::Ref<SetPSColors> setPSColors;
    std::vector<engine::Ref<engine::ParticleSystem>> pfx;
    engine::Ref<VertexMeshAtPositions> vertexMesh;

    void VisitFields(engine::FieldVisitor& v) override;
    void Init(int colorIdx, const std::vector<engine::Ref<engine::Transform>>& positions);
};
