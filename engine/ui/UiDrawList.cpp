/*
 * Collects canvas triangles into one shared vertex and index buffer, cut into commands that each
 * cover a run of indices. Both shape methods get their command from Open, which extends the last
 * one while the state matches, so drawing order is kept and only neighbours merge. Two
 * process-wide callbacks, for rendering and for camera projection, are kept here too.
 */
#include "engine/ui/UiDrawList.h"

namespace engine {
namespace {
bool SameState(const UiDrawCommand& a, const UiDrawCommand& b) {
    // A renderer command never matches, not even an equal one, so triangles added after a model
    // open a new command. Textures compare by pointer, and clipRect counts only while clipping is
    // on.
    return !a.renderer && !b.renderer && a.texture.get() == b.texture.get() && a.fontAtlas == b.fontAtlas && a.material == b.material &&
           a.clip == b.clip && (!a.clip || a.clipRect == b.clipRect) && a.worldCamera == b.worldCamera &&
           a.overScene == b.overScene;
}
UiRenderCallback& Callback() {
    static UiRenderCallback cb;
    return cb;
}
CameraProjectionHook& Hook() {
    static CameraProjectionHook h;
    return h;
}
} // namespace

static UiDrawCommand& Open(UiDrawList& list, const UiDrawCommand& state) {
    if (list.commands.empty() || !SameState(list.commands.back(), state)) {
        UiDrawCommand c = state;
        // The caller's index range is overwritten: after one quad, a command with a new state
        // starts at index 6 with count 0. The returned reference lasts only until commands grows
        // again.
        c.firstIndex = static_cast<std::uint32_t>(list.indices.size());
        c.indexCount = 0;
        list.commands.push_back(c);
    }
    return list.commands.back();
}

void UiDrawList::AddRenderer(const UiDrawCommand& state) {
    UiDrawCommand c = state;
    c.firstIndex = static_cast<std::uint32_t>(indices.size());
    c.indexCount = 0;
    commands.push_back(c);
}

void UiDrawList::AddQuad(const UiDrawCommand& state, const Vector3 (&corners)[4], const Vector2 (&uvs)[4],
                         const Color& color) {
    UiDrawCommand& cmd = Open(*this, state);
    auto base = static_cast<std::uint32_t>(vertices.size());
    for (int i = 0; i < 4; ++i)
        vertices.push_back({corners[i], uvs[i], color});
    // Two triangles share the diagonal from corner 0 to corner 2. For a second quad base is 4,
    // giving 4, 5, 6 and 4, 6, 7.
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
        indices.push_back(base + i);
    cmd.indexCount += 6;
}

void UiDrawList::AddTriangleFan(const UiDrawCommand& state, const std::vector<Vector3>& points,
                                const std::vector<Vector2>& uvs, const Color& color) {
    // Returning before Open keeps a rejected fan from leaving an empty command behind.
    if (points.size() < 3 || uvs.size() != points.size()) return;
    UiDrawCommand& cmd = Open(*this, state);
    auto base = static_cast<std::uint32_t>(vertices.size());
    for (size_t i = 0; i < points.size(); ++i)
        vertices.push_back({points[i], uvs[i], color});
    // Every triangle starts at point 0, so n points give n - 2 triangles: five points make three
    // triangles and nine indices. The outline must therefore be convex, or at least wholly visible
    // from its first point.
    for (std::uint32_t i = 1; i + 1 < points.size(); ++i) {
        indices.push_back(base);
        indices.push_back(base + i);
        indices.push_back(base + i + 1);
        cmd.indexCount += 3;
    }
}

void SetUiRenderCallback(UiRenderCallback callback) {
    Callback() = std::move(callback);
}
const UiRenderCallback& CurrentUiRenderCallback() {
    return Callback();
}

void SetCameraProjectionHook(CameraProjectionHook hook) {
    Hook() = std::move(hook);
}
bool ProjectCamera(const Camera* camera, CameraProjection& out) {
    // On false from here, out is left untouched, so the caller needs its own fallback.
    if (!camera || !Hook()) return false;
    return Hook()(*camera, out);
}

} // namespace engine
