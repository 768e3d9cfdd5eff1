#include "engine/render/Renderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Matrix.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/RenderSystem.h"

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
    if (slots.empty()) {
        slots.push_back(std::move(material));
        owned.push_back(false);
    } else {
        slots[0] = std::move(material);
        owned[0] = false;
    }
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    slots = std::move(materials);
    owned.assign(slots.size(), false);
}

namespace {
std::shared_ptr<Material> InstanceOf(const Material& shared) {
    auto copy = std::make_shared<Material>(shared);
    copy->SetName(shared.name() + " (Instance)");
    return copy;
}
} // namespace

std::shared_ptr<Material> Renderer::material() {
    if (slots.empty() || !slots[0]) return nullptr;
    if (!owned[0]) {
        slots[0] = InstanceOf(*slots[0]);
        owned[0] = true;
    }
    return slots[0];
}

void Renderer::SetMaterial(std::shared_ptr<Material> material) {
    SetSharedMaterial(std::move(material));
    owned[0] = slots[0] != nullptr;
}

std::vector<std::shared_ptr<Material>> Renderer::materials() {
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i] && !owned[i]) {
            slots[i] = InstanceOf(*slots[i]);
            owned[i] = true;
        }
    return slots;
}

void Renderer::SetMaterials(std::vector<std::shared_ptr<Material>> materials) {
    slots = std::move(materials);
    owned.assign(slots.size(), false);
    for (size_t i = 0; i < slots.size(); ++i)
        owned[i] = slots[i] != nullptr;
}

Bounds Renderer::localBounds() const {
    Mesh* m = renderMesh();
    return m ? m->bounds() : Bounds();
}

Bounds Renderer::bounds() const {
    Bounds local = localBounds();
    if (!owner()) return local;
    const Matrix4x4& m = owner()->transformPtr()->localToWorldMatrix();
    // The box of the transformed box: centre moves, extents grow by |M|.
    Vector3 c = MultiplyPoint3x4(m, local.center);
    Vector3 e(0.0f);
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
    if (!filter && owner()) filter = owner()->GetComponent<MeshFilter>();
    MeshFilter* f = filter.Get();
    return f ? f->sharedMesh().get() : nullptr;
}

SkinnedMeshRenderer::~SkinnedMeshRenderer() = default;

} // namespace engine
