/*
 * Gives a generated mesh child one place to set its mesh, material, stencil and shadows. Each
 * setter goes through the cached renderer or filter and leaves rendering untouched when none is
 * found. The stencil settings are remembered here, so a later material can receive them again.
 */
#include "level/MeshObject.h"

#include "engine/core/GameObject.h"
#include "engine/serial/TypeRegistry.h"

BREW_REGISTER_COMPONENT(MeshObject)

void MeshObject::Awake() {
    if (!gameObject()->GetComponent<engine::MeshFilter>()) gameObject()->AddComponent<engine::MeshFilter>();
    if (!gameObject()->GetComponent<engine::MeshRenderer>()) gameObject()->AddComponent<engine::MeshRenderer>();
}

engine::Ref<engine::MeshRenderer> MeshObject::GetMr() {
    if (!_mr) _mr = gameObject()->GetComponent<engine::MeshRenderer>();
    return _mr;
}

engine::Ref<engine::MeshFilter> MeshObject::GetMf() {
    if (!_mf) _mf = gameObject()->GetComponent<engine::MeshFilter>();
    return _mf;
}

engine::Bounds MeshObject::boundingBox() {
    auto r = GetMr();
    return r ? r->bounds() : engine::Bounds{};
}

void MeshObject::SetMesh(std::shared_ptr<engine::Mesh> m) {
    if (auto f = GetMf()) f->SetSharedMesh(std::move(m));
}

void MeshObject::SetMaterial(std::shared_ptr<engine::Material> mat) {
    auto r = GetMr();
    if (!r) return;
    r->SetSharedMaterial(std::move(mat));
    if (stencilSet) SetStencilAndRenderQueue(stencil, queue);
}

void MeshObject::SetStencilAndRenderQueue(int stencilValue, int renderQueue) {
    // Stored before the renderer is looked up, so values given while there is none are still
    // applied by a later SetMaterial that finds one.
    stencil = stencilValue;
    queue = renderQueue;
    stencilSet = true;
    auto r = GetMr();
    if (!r) return;
    if (auto m = r->material()) {
        m->SetRenderQueue(renderQueue);
        m->SetFloat("_Stencil", static_cast<float>(stencilValue));
    }
}

void MeshObject::SetShadowMode(engine::ShadowCastingMode shadowMode) {
    if (auto r = GetMr()) r->SetShadowCastingMode(shadowMode);
}
