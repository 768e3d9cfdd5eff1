#pragma once
// What the canvas hands to the renderer each frame: textured, coloured
// triangles in canvas drawing order, split into commands wherever the texture,
// material or clip rectangle changes. Positions are screen pixels (origin
// bottom-left); world-space canvases are projected through their camera first.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/math/Geometry.h"
#include "engine/math/MathTypes.h"

namespace engine {

class Texture;
class Material;
class FontAtlas;
class Camera;
class Renderer;

struct UiVertex {
    Vector3 position{0.0f};
    Vector2 uv{0.0f};
    Color color{1, 1, 1, 1};
};

struct UiDrawCommand {
    // Exactly one source of pixels: a texture, the glyph atlas, or neither
    // (plain white).
    std::shared_ptr<Texture> texture;
    const FontAtlas* fontAtlas = nullptr;
    const Material* material = nullptr;
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
    bool clip = false;
    Rect clipRect; // screen pixels; used when clip is set
    // World-space canvases: positions are in the world, drawn through this
    // camera into its depth; otherwise screen pixels.
    const Camera* worldCamera = nullptr;
    // With a world camera: drawn over the scene, not tested against its depth.
    bool overScene = false;
    // A 3D model drawn here, between the graphics before and after it, inside
    // the clip rectangle; such a command has no triangles of its own.
    const Renderer* renderer = nullptr;
};

struct UiDrawList {
    std::vector<UiVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<UiDrawCommand> commands;

    void Clear() {
        vertices.clear();
        indices.clear();
        commands.clear();
    }
    // Appends a quad (corners bottom-left, top-left, top-right, bottom-right)
    // with the current state, starting a new command when the state differs.
    void AddQuad(const UiDrawCommand& state, const Vector3 (&corners)[4], const Vector2 (&uvs)[4],
                 const Color& color);
    void AddTriangleFan(const UiDrawCommand& state, const std::vector<Vector3>& points,
                        const std::vector<Vector2>& uvs, const Color& color);
    // A command of its own for a 3D model (state.renderer set).
    void AddRenderer(const UiDrawCommand& state);
};

// The renderer registers here to receive the list after the 3D scene; with
// none registered the list is still built (headless runs and tests read it).
using UiRenderCallback = std::function<void(const UiDrawList&)>;
void SetUiRenderCallback(UiRenderCallback callback);
// The list built at the last draw.
const UiDrawList& LastUiDrawList();

// Cameras live in the render module; it tells the canvas how one projects.
// viewProjection maps world space to clip space; pixelRect is the camera's
// part of the screen in pixels. Without a hook, a camera projects like an
// overlay canvas (screen pixels are world units).
struct CameraProjection {
    Matrix4x4 viewProjection{1.0f};
    Rect pixelRect;
};
using CameraProjectionHook = std::function<bool(const Camera&, CameraProjection&)>;
void SetCameraProjectionHook(CameraProjectionHook hook);
bool ProjectCamera(const Camera* camera, CameraProjection& out);

} // namespace engine
