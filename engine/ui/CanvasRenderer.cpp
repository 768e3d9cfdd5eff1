// Draws the canvas through the render module: one screen overlay after all
// cameras, a mesh per draw command, the UI shader, scissor clipping.
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/ui/internal/CanvasSystem.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

constexpr int kCanvasOverlayOrder = 1000;

struct RendererState {
    std::vector<std::shared_ptr<Mesh>> meshes;
    std::shared_ptr<Material> plain;
    std::unordered_map<const Texture*, std::shared_ptr<Material>> byTexture;
    // The glyph atlas as a texture: white, with the coverage in alpha.
    std::shared_ptr<Texture2D> atlasTexture;
    const FontAtlas* atlasSource = nullptr;
    std::uint64_t atlasVersion = 0;
    std::shared_ptr<Material> atlasMaterial;
    // Depth-tested copies of the materials above, for world-space canvases,
    // and copies that ignore the scene's depth, for those drawn over it.
    std::unordered_map<const Material*, std::shared_ptr<Material>> inScene, overScene;
    const void* device = nullptr;
};

RendererState& R() {
    static auto* r = new RendererState(); // GPU-side objects outlive the device at exit otherwise
    return *r;
}

void SyncAtlas(const FontAtlas& atlas) {
    RendererState& r = R();
    if (r.atlasSource == &atlas && r.atlasVersion == atlas.version()) return;
    if (!r.atlasTexture || r.atlasTexture->width() != atlas.width() ||
        r.atlasTexture->height() != atlas.height())
        r.atlasTexture =
            std::make_shared<Texture2D>(atlas.width(), atlas.height(), TextureFormat::RGBA32, false);
    std::vector<Color32> px(static_cast<size_t>(atlas.width()) * static_cast<size_t>(atlas.height()));
    const auto& src = atlas.pixels();
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = Color32{255, 255, 255, src[i]};
    r.atlasTexture->SetPixels32(px);
    r.atlasTexture->Apply(false);
    r.atlasSource = &atlas;
    r.atlasVersion = atlas.version();
    if (!r.atlasMaterial) r.atlasMaterial = std::make_shared<Material>("UI/Default");
    r.atlasMaterial->SetTexture("_MainTex", r.atlasTexture);
}

const Material* MaterialFor(const UiDrawCommand& cmd) {
    RendererState& r = R();
    if (cmd.fontAtlas) SyncAtlas(*cmd.fontAtlas);
    if (cmd.material) {
        // The game's own material (a copy it tweaks): it shows this command's
        // picture, a text's glyphs as much as an image's sprite.
        auto* m = const_cast<Material*>(cmd.material);
        if (cmd.fontAtlas)
            m->SetTexture("_MainTex", r.atlasTexture);
        else if (cmd.texture)
            m->SetTexture("_MainTex", cmd.texture);
        return m;
    }
    if (cmd.fontAtlas) return r.atlasMaterial.get();
    if (!cmd.texture) {
        if (!r.plain) r.plain = std::make_shared<Material>("UI/Default");
        return r.plain.get();
    }
    auto& m = r.byTexture[cmd.texture.get()];
    if (!m) {
        m = std::make_shared<Material>("UI/Default");
        m->SetTexture("_MainTex", cmd.texture);
    }
    return m.get();
}

// The same material, testing depth against the scene its camera drew, or,
// over the scene, ignoring it.
Material* InScene(RendererState& r, const Material* base, bool over) {
    auto& m = (over ? r.overScene : r.inScene)[base];
    if (!m) m = std::make_shared<Material>(*base);
    if (m->shader() != base->shader()) m->SetShader(base->shader());
    m->CopyPropertiesFromMaterial(*base);
    m->SetZTest(over ? CompareFunction::Always : CompareFunction::LessEqual);
    return m.get();
}

RectInt ClipPixels(const UiDrawCommand& cmd) {
    return {static_cast<int>(std::floor(cmd.clipRect.x)), static_cast<int>(std::floor(cmd.clipRect.y)),
            static_cast<int>(std::ceil(cmd.clipRect.width)), static_cast<int>(std::ceil(cmd.clipRect.height))};
}

void DrawCanvases(OverlayPass& pass) {
    const UiDrawList& list = canvas_system::BuildFrame();
    RendererState& r = R();
    // A new device (the backend restarted) must not see buffers of the old one.
    if (r.device != RenderSystem::Get().device()) {
        r = RendererState{};
        r.device = RenderSystem::Get().device();
    }
    if (r.byTexture.size() > 256) r.byTexture.clear(); // sprites come and go; keep the cache small
    if (r.inScene.size() > 256) r.inScene.clear();
    if (r.overScene.size() > 256) r.overScene.clear();
    const Camera* camera = nullptr;
    bool amongModels = false;
    for (size_t i = 0; i < list.commands.size(); ++i) {
        const UiDrawCommand& cmd = list.commands[i];
        if (cmd.renderer) {
            if (camera) {
                camera = nullptr;
                pass.SetCamera(nullptr);
            }
            // Models next to each other in the hierarchy (the parts of one
            // Brewling, the cards of a list) hide each other by depth; the
            // scene behind the screen does not hide them.
            if (!amongModels) pass.ClearDepth();
            amongModels = true;
            RectInt clip = ClipPixels(cmd);
            pass.DrawRenderer(*cmd.renderer, cmd.clip ? &clip : nullptr);
            continue;
        }
        amongModels = false;
        if (cmd.indexCount == 0) continue;
        while (r.meshes.size() <= i) r.meshes.push_back(std::make_shared<Mesh>("Canvas"));
        Mesh& mesh = *r.meshes[i];
        // Only the vertices this command uses, renumbered from zero.
        std::uint32_t lo = ~0u, hi = 0;
        for (std::uint32_t k = 0; k < cmd.indexCount; ++k) {
            std::uint32_t v = list.indices[cmd.firstIndex + k];
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        std::vector<Vector3> pos;
        std::vector<Vector2> uv;
        std::vector<Color> col;
        pos.reserve(hi - lo + 1);
        for (std::uint32_t v = lo; v <= hi; ++v) {
            pos.push_back(list.vertices[v].position);
            uv.push_back(list.vertices[v].uv);
            col.push_back(list.vertices[v].color);
        }
        std::vector<int> tris(cmd.indexCount);
        for (std::uint32_t k = 0; k < cmd.indexCount; ++k)
            tris[k] = static_cast<int>(list.indices[cmd.firstIndex + k] - lo);
        mesh.Clear(false);
        mesh.SetVertices(std::move(pos));
        mesh.SetUVs(std::move(uv));
        mesh.SetColors(std::move(col));
        mesh.SetTriangles(std::move(tris));
        if (cmd.clip) {
            RectInt clip = ClipPixels(cmd);
            pass.SetClipRect(&clip);
        } else {
            pass.SetClipRect(nullptr);
        }
        if (cmd.worldCamera != camera) {
            camera = cmd.worldCamera;
            pass.SetCamera(camera);
        }
        const Material* material = MaterialFor(cmd);
        pass.DrawMesh(mesh, Matrix4x4(1.0f), camera ? *InScene(r, material, cmd.overScene) : *material);
    }
    if (camera) pass.SetCamera(nullptr);
    pass.SetClipRect(nullptr);
}

} // namespace

void InstallCanvasRenderer() {
    SetCameraProjectionHook([](const Camera& cam, CameraProjection& out) {
        out.viewProjection = cam.projectionMatrix() * cam.worldToCameraMatrix();
        out.pixelRect = cam.pixelRect();
        return true;
    });
    Graphics::AddScreenOverlay(kCanvasOverlayOrder, DrawCanvases);
    RenderSystem::Get().SetBeforeCameras(canvas_system::MarkCanvasRenderers);
    canvas_system::SetRendererDraws([] { return RenderSystem::Get().device() != nullptr; });
}

} // namespace engine
