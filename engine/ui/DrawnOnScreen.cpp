/*
 * Measures where UI and models land on the screen by projecting world points through a camera.
 * Graphics contribute their rect corners and renderers the corners of their bounds, and both kinds
 * of point go through Grow, which widens one shared box. WhollyOnScreen then judges the finished
 * box.
 */
#include "engine/ui/DrawnOnScreen.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

void Grow(ScreenBox& box, const Camera& cam, const Vector3& world) {
    const Vector3 s = cam.WorldToScreenPoint(world);
    // Such a point has no usable screen position, so it only raises the flag. The rect then covers
    // just the points in front.
    if (s.z <= 0.0f) {
        box.behindCamera = true;
        return;
    }
    // The first point seeds the rect; merging with the default one would pull its origin into the
    // box.
    if (!box.any) {
        box.rect = Rect(s.x, s.y, 0.0f, 0.0f);
        box.any = true;
        return;
    }
    box.rect = Rect::MinMaxRect(std::min(box.rect.xMin(), s.x), std::min(box.rect.yMin(), s.y),
                                std::max(box.rect.xMax(), s.x), std::max(box.rect.yMax(), s.y));
}

bool Under(const GameObject& go, const std::vector<const GameObject*>& roots) {
    // Starts at the object itself, so a renderer sitting directly on a skipped root is left out
    // too.
    for (const Transform* t = go.transformPtr(); t; t = t->parentPtr())
        if (std::find(roots.begin(), roots.end(), t->owner()) != roots.end()) return true;
    return false;
}

} // namespace

bool IsDrawn(const Graphic& graphic, CanvasSwitch canvas) {
    if (!graphic.isActiveAndEnabled() || graphic.color.a <= kDrawnAlpha) return false;
    if (canvas == CanvasSwitch::Ignored) return true;
    const Canvas* own = graphic.canvas();
    return own && own->rootCanvas()->isActiveAndEnabled();
}

ScreenBox DrawnScreenBox(const GameObject& root, const Camera& cam, CanvasSwitch canvas) {
    ScreenBox box;
    if (!root.activeInHierarchy()) return box;
    for (const auto& g : root.GetComponentsInChildren<Graphic>()) {
        if (!g || !IsDrawn(*g, canvas)) continue;
        if (const RectTransform* rt = g->rectTransform())
            for (const Vector3& corner : rt->GetWorldCorners()) Grow(box, cam, corner);
    }
    return box;
}

ScreenBox ModelScreenBox(const GameObject& root, const Camera& cam, const std::vector<const GameObject*>& skip) {
    ScreenBox box;
    if (!root.activeInHierarchy()) return box;
    for (const auto& r : root.GetComponentsInChildren<Renderer>()) {
        if (!r || !r->enabled() || r->drawnByCanvas || Under(*r->owner(), skip)) continue;
        const Bounds b = r->bounds();
        const Vector3 lo = b.min(), hi = b.max();
        // Each bit of i picks the high or low side of one axis: i = 5 gives hi.x, lo.y, hi.z.
        for (int i = 0; i < 8; ++i)
            Grow(box, cam, {(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z});
    }
    return box;
}

bool WhollyOnScreen(const ScreenBox& box, float width, float height) {
    // Comes before the empty test, because a box whose points all lie behind the camera has `any`
    // false as well.
    if (box.behindCamera) return false;
    if (!box.any) return true;
    return box.rect.xMin() >= 0.0f && box.rect.yMin() >= 0.0f && box.rect.xMax() <= width &&
           box.rect.yMax() <= height;
}

} // namespace engine
