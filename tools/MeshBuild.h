#pragma once
// A flat, evenly subdivided grid in the object's x-z plane, centred on it, with
// a plain two-triangle quad of the same extent for the object's mesh collider.
#include <memory>

#include "engine/core/Component.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"

class MeshBuild : public engine::Behaviour {
public:
    int splitsX = 100;
    int splitsY = 100;
    bool setTextureSize = false;
    int textureSize = 100;
    float scaleX = 1;
    float scaleY = 1;
    bool autoInit = false;
    engine::Ref<engine::MeshFilter> mf;
    engine::Ref<engine::MeshCollider> mc;

    void BuildMesh();

    void Start() override;
    void OnDestroy() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    // The grid this component made; the filter shares it.
    std::shared_ptr<engine::Mesh> builtMesh;
};
