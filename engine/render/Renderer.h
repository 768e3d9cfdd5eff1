#pragma once
// What draws: a mesh with one material per sub-mesh. A renderer with more
// materials than sub-meshes draws every extra material over its last sub-mesh
// again (the flash overlay uses that).
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Geometry.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderTypes.h"

namespace engine {

class MeshFilter;

class Renderer : public Component {
public:
    Renderer();
    ~Renderer() override;

    bool enabled() const { return isEnabled; }
    void SetEnabled(bool value) { isEnabled = value; }

    // The first material slot, shared with whoever else uses it.
    std::shared_ptr<Material> sharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<Material> material);
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return slots; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);

    // This renderer's own copy of the first material: made from the shared one on
    // the first read and kept; the shared material is never changed through it.
    std::shared_ptr<Material> material();
    // Takes the material as this renderer's own (no copy is made on later reads).
    void SetMaterial(std::shared_ptr<Material> material);
    // Own copies of every slot, made where not made yet.
    std::vector<std::shared_ptr<Material>> materials();
    void SetMaterials(std::vector<std::shared_ptr<Material>> materials);

    int sortingOrder() const { return order; }
    void SetSortingOrder(int value) { order = value; }
    int sortingLayerID() const { return sortingLayer; }
    void SetSortingLayerID(int value) { sortingLayer = value; }
    ShadowCastingMode shadowCastingMode() const { return shadowMode; }
    void SetShadowCastingMode(ShadowCastingMode mode) { shadowMode = mode; }
    bool receiveShadows() const { return receives; }
    void SetReceiveShadows(bool value) { receives = value; }

    // The mesh this renderer draws, or nullptr.
    virtual Mesh* renderMesh() const = 0;
    // World-space box around the mesh.
    Bounds bounds() const;
    Bounds localBounds() const;
    // Drawn by some camera in the last rendered frame.
    bool isVisible() const { return visibleFrame != 0 && visibleFrame + 1 >= currentFrameMarker(); }

    // Render-system bookkeeping.
    int registryIndex = -1;
    // Set while the renderer lies under a screen canvas, which draws it among
    // its graphics (clipped by its masks); the cameras then leave it out.
    bool drawnByCanvas = false;
    void MarkVisible(std::uint64_t frame) { visibleFrame = frame; }

    // enabled, sharedMaterials (by name), sortingOrder, sortingLayerID,
    // shadowCastingMode, receiveShadows.
    void VisitFields(FieldVisitor& visitor) override;

private:
    static std::uint64_t currentFrameMarker();
    bool OwnsSlot(std::size_t index) const;
    void MarkOwned(std::size_t index);
    std::vector<std::shared_ptr<Material>> slots;
    std::vector<const Material*> ownCopies; // per slot: the copy made for this renderer
    bool isEnabled = true;
    int order = 0;
    int sortingLayer = 0;
    ShadowCastingMode shadowMode = ShadowCastingMode::On;
    bool receives = true;
    std::uint64_t visibleFrame = 0;
};

// Draws the mesh of the MeshFilter on the same object.
class MeshRenderer : public Renderer {
public:
    MeshRenderer() = default;
    ~MeshRenderer() override;
    Mesh* renderMesh() const override;

private:
    mutable Ref<MeshFilter> filter;
};

// A renderer that holds its own mesh. We do no skinning: the mesh is drawn with
// the object's transform, which is all the game's skinned bodies need here.
class SkinnedMeshRenderer : public Renderer {
public:
    SkinnedMeshRenderer() = default;
    ~SkinnedMeshRenderer() override;
    const std::shared_ptr<Mesh>& sharedMesh() const { return meshPtr; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh) { meshPtr = std::move(mesh); }
    Mesh* renderMesh() const override { return meshPtr.get(); }
    // The renderer's fields and the mesh by name.
    void VisitFields(FieldVisitor& visitor) override;

private:
    std::shared_ptr<Mesh> meshPtr;
};

} // namespace engine
