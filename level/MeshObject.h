#pragma once
// The component on each generated mesh child: its renderer and filter found
// once, the mesh and material set through it, and a stencil value and render
// queue that survive a change of material.
#include <memory>

#include "engine/core/Component.h"
#include "engine/math/Geometry.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"

class MeshObject : public engine::Behaviour {
public:
    // A mesh object always has its filter and renderer: added when missing.
    void Awake() override;

    engine::Ref<engine::MeshRenderer> mr() { return GetMr(); }
    engine::Ref<engine::MeshFilter> mf() { return GetMf(); }
    // The cached component, looked up again on the same object when the cache is empty or gone.
    engine::Ref<engine::MeshRenderer> GetMr();
    engine::Ref<engine::MeshFilter> GetMf();
    // The renderer's world-space bounds.
    engine::Bounds boundingBox();

    void SetMesh(std::shared_ptr<engine::Mesh> m);
    // The shared material; a stencil set before is applied to it again.
    void SetMaterial(std::shared_ptr<engine::Material> mat);
    // On the renderer's own material: the render queue and "_Stencil".
    void SetStencilAndRenderQueue(int stencil, int renderQueue);
    void SetShadowMode(engine::ShadowCastingMode shadowMode);

    bool hasStencil() const { return stencilSet; }
    int stencilValue() const { return stencil; }
    int renderQueueValue() const { return queue; }

private:
    engine::Ref<engine::MeshRenderer> _mr;
    engine::Ref<engine::MeshFilter> _mf;
    bool stencilSet = false;
    int stencil = 0;
    int queue = 0;
};
