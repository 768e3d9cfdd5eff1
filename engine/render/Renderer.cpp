/*
 * Registers each renderer with the render system for its lifetime and manages its material slots,
 * shared or its own. The slots hold the materials in use, and a parallel list remembers which copy
 * was made for each slot, so ownership is a pointer comparison. Reading through material or
 * materials copies a shared slot first, while the shared accessors never copy. The mesh comes from
 * the subclass, and the bounds are derived from it and the object's transform.
 */
#include "engine/render/Renderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Matrix.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/RenderSystem.h"
#include "engine/serial/Field.h"

namespace engine {

Renderer::Renderer() {
    RenderSystem::Get().RegisterRenderer(this);
}

Renderer::~Renderer() {
    RenderSystem::Get().UnregisterRenderer(this);
}

std::uint64_t Renderer::currentFrameMarker() {
    return RenderSystem::Get().renderedFrames();
}

std::shared_ptr<Material> Renderer::sharedMaterial() const {
    return slots.empty() ? nullptr : slots.front();
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    if (slots.empty())
        slots.push_back(std::move(material));
    else
        slots[0] = std::move(material);
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    slots = std::move(materials);
}

namespace {
std::shared_ptr<Material> InstanceOf(const Material& shared) {
    auto copy = std::make_shared<Material>(shared);
    copy->SetName(shared.name() + " (Instance)");
    return copy;
}
} // namespace

// A slot is this renderer's own when it still holds the copy made for it: a
// template or a copy that writes the slot afterwards makes it shared again.
bool Renderer::OwnsSlot(std::size_t i) const {
    // The list of copies may be shorter than the slots, and an index past its end counts as
    // shared.
    return i < ownCopies.size() && slots[i] && slots[i].get() == ownCopies[i];
}

void Renderer::MarkOwned(std::size_t i) {
    if (ownCopies.size() < slots.size()) ownCopies.resize(slots.size(), nullptr);
    ownCopies[i] = slots[i].get();
}

std::shared_ptr<Material> Renderer::material() {
    if (slots.empty() || !slots[0]) return nullptr;
    // With shared A in the slot, the first read stores copy A1 and later reads return A1. If B is
    // then set as shared, B differs from A1 and the next read copies B.
    if (!OwnsSlot(0)) {
        slots[0] = InstanceOf(*slots[0]);
        MarkOwned(0);
    }
    return slots[0];
}

void Renderer::SetMaterial(std::shared_ptr<Material> material) {
    // This comes first because it creates slot 0 when there is none, and MarkOwned indexes that
    // slot.
    SetSharedMaterial(std::move(material));
    MarkOwned(0);
}

std::vector<std::shared_ptr<Material>> Renderer::materials() {
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i] && !OwnsSlot(i)) {
            slots[i] = InstanceOf(*slots[i]);
            MarkOwned(i);
        }
    return slots;
}

void Renderer::SetMaterials(std::vector<std::shared_ptr<Material>> materials) {
    slots = std::move(materials);
    ownCopies.assign(slots.size(), nullptr);
    for (size_t i = 0; i < slots.size(); ++i) MarkOwned(i);
}

void Renderer::VisitFields(FieldVisitor& v) {
    v("enabled", isEnabled);
    v("sharedMaterials", slots);
    v("sortingOrder", order);
    v("sortingLayerID", sortingLayer);
    v("shadowCastingMode", shadowMode);
    v("receiveShadows", receives);
}

void SkinnedMeshRenderer::VisitFields(FieldVisitor& v) {
    Renderer::VisitFields(v);
    v("sharedMesh", meshPtr);
}

Bounds Renderer::localBounds() const {
    Mesh* m = renderMesh();
    return m ? m->bounds() : Bounds();
}

Bounds Renderer::bounds() const {
    Bounds local = localBounds();
    // Without an owner there is no transform, so the box stays in local space.
    if (!owner()) return local;
    const Matrix4x4& m = owner()->transformPtr()->localToWorldMatrix();
    // The box of the transformed box: centre moves, extents grow by |M|.
    Vector3 c = MultiplyPoint3x4(m, local.center);
    Vector3 e(0.0f);
    // Absolute values keep extents positive. For a quarter turn about z, extents (2, 1, 0) give x
    // = 0*2 + |-1|*1 = 1 and y = 1*2 + 0*1 = 2.
    for (int axis = 0; axis < 3; ++axis)
        e[axis] = std::abs(m[0][axis]) * local.extents.x + std::abs(m[1][axis]) * local.extents.y +
                  std::abs(m[2][axis]) * local.extents.z;
    Bounds b;
    b.center = c;
    b.extents = e;
    return b;
}

MeshRenderer::~MeshRenderer() = default;

Mesh* MeshRenderer::renderMesh() const {
    // The filter is looked up on first use and cached; while none is found, each call searches
    // again.
    if (!filter && owner()) filter = owner()->GetComponent<MeshFilter>();
    MeshFilter* f = filter.Get();
    return f ? f->sharedMesh().get() : nullptr;
}

SkinnedMeshRenderer::~SkinnedMeshRenderer() = default;

} // namespace engine
