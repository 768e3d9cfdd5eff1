/*
 * Turns a sprite, or a plain colour, into a flat polygon that can be partly filled. Populate takes
 * its outline from FilledOutline, which cuts the rectangle given by DrawnRect, and then maps every
 * outline point to both a world position and a uv. Because the uvs are taken from positions inside
 * the drawn rectangle, a partial fill crops the sprite instead of squeezing it. The fill stays
 * within 0 to 1, which the outline code relies on.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"
#include "engine/serial/Field.h"

namespace engine {

void Image::SetFillAmount(float value) {
    // The finite check comes first because clamp would let NaN through. Infinity also becomes 0,
    // not 1.
    fill = std::clamp(std::isfinite(value) ? value : 0.0f, 0.0f, 1.0f);
}

void Image::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!rt || !sprite) return;
    // The anchors are brought together first, so that the size delta is the whole size and not an
    // addition to the span between them.
    rt->SetAnchorMax(rt->anchorMin());
    rt->SetSizeDelta(sprite->rect().size());
}

Rect Image::DrawnRect() const {
    RectTransform* rt = rectTransform();
    if (!rt) return {};
    Rect r = rt->rect();
    // An empty rectangle leaves here, before its height is used as a divisor.
    if (!preserveAspect || !sprite || r.width <= 0 || r.height <= 0) return r;
    float spriteAspect = sprite->aspect();
    float rectAspect = r.width / r.height;
    if (spriteAspect > rectAspect) {
        float h = r.width / spriteAspect;
        return Rect(r.x, r.y + (r.height - h) * 0.5f, r.width, h);
    }
    // The rectangle is relatively wider, so height decides. A square sprite in a 200 by 100
    // rectangle is drawn 100 wide, moved right by 50.
    float w = r.height * spriteAspect;
    return Rect(r.x + (r.width - w) * 0.5f, r.y, w, r.height);
}

namespace {
// Angles are measured in the rectangle squashed to a square, so a quarter of
// the fill always ends in a corner whatever the rectangle's proportions.
Vector2 EdgePoint(const Rect& r, float degrees) {
    float a = glm::radians(degrees);
    Vector2 d(std::cos(a), std::sin(a));
    // Stretches the unit direction until its longer component is 1, which puts it on the edge of a
    // square reaching from -1 to 1. At 45 degrees both components become 1, the top-right corner;
    // half the size then scales that to the rectangle.
    float t = 1.0f / std::max(std::abs(d.x), std::abs(d.y));
    return r.center() + d * t * (r.size() * 0.5f);
}
} // namespace

std::vector<Vector2> Image::FilledOutline() const {
    Rect r = DrawnRect();
    if (type == Type::Simple || fill >= 1.0f)
        return {r.min(), {r.xMax(), r.yMin()}, r.max(), {r.xMin(), r.yMax()}};
    if (fill <= 0.0f) return {};
    switch (fillMethod) {
    case FillMethod::Horizontal: {
        float w = r.width * fill;
        float x0 = fillOrigin == 1 ? r.xMax() - w : r.xMin();
        return {{x0, r.yMin()}, {x0 + w, r.yMin()}, {x0 + w, r.yMax()}, {x0, r.yMax()}};
    }
    case FillMethod::Vertical: {
        float h = r.height * fill;
        float y0 = fillOrigin == 1 ? r.yMax() - h : r.yMin();
        return {{r.xMin(), y0}, {r.xMax(), y0}, {r.xMax(), y0 + h}, {r.xMin(), y0 + h}};
    }
    case FillMethod::Radial360: {
        static const float kStart[4] = {270.0f, 0.0f, 90.0f, 180.0f};
        float start = kStart[std::clamp(fillOrigin, 0, 3)];
        // Degrees run counter-clockwise from the right, so a clockwise sweep is negative. Origin 0
        // with a fill of 0.25 clockwise starts at 270 and sweeps -90: it passes the corner at 225
        // (relative -45) and ends at 180, the middle of the left edge.
        float sweep = 360.0f * fill * (fillClockwise ? -1.0f : 1.0f);
        // Outline: centre, the start edge point, every corner swept past, the end point.
        std::vector<Vector2> pts{r.center(), EdgePoint(r, start)};
        const float cornerAngles[4] = {45.0f, 135.0f, 225.0f, 315.0f};
        std::vector<float> between;
        for (float c : cornerAngles) {
            // Each corner is also tried a turn earlier and later, because the sweep may cross 0
            // degrees. From a start of 0 going clockwise, the corner at 315 is only found as -45.
            for (float k = -360.0f; k <= 360.0f; k += 360.0f) {
                float rel = c + k - start; // relative angle of this corner
                if (sweep > 0 ? (rel > 0 && rel < sweep) : (rel < 0 && rel > sweep)) between.push_back(rel);
            }
        }
        // Corners must follow the direction of travel, or the outline would cross itself.
        std::sort(between.begin(), between.end(),
                  [&](float a, float b) { return sweep > 0 ? a < b : a > b; });
        for (float rel : between)
            pts.push_back(EdgePoint(r, start + rel));
        pts.push_back(EdgePoint(r, start + sweep));
        // The centre stays first, as the hub of the fan that Populate draws.
        if (sweep < 0) std::reverse(pts.begin() + 1, pts.end()); // keep counter-clockwise
        return pts;
    }
    }
    return {};
}

void Image::Populate(UiDrawList& list, const UiDrawCommand& base, const Color& multiplier) const {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Color finalColor = color * multiplier;
    if (finalColor.a <= 0.0f) return;
    UiDrawCommand state = base;
    state.texture = sprite ? sprite->texture() : nullptr;
    Vector2 uv0 = sprite ? sprite->uvMin() : Vector2(0.0f), uv1 = sprite ? sprite->uvMax() : Vector2(1.0f);
    // Plain colour blocks use the glyph atlas's solid corner, so they batch with texts.
    if (!state.texture && !state.material)
        if (auto font = Font::Default()) {
            state.fontAtlas = &font->atlas();
            // Half of one texel is the centre of the atlas's first texel. With both uvs equal,
            // every point samples that solid spot.
            uv0 = uv1 = font->atlas().solidUv() * 0.5f;
        }
    Rect r = DrawnRect();
    auto uvOf = [&](Vector2 p) {
        Vector2 t = r.width > 0 && r.height > 0 ? (p - r.min()) / r.size() : Vector2(0.0f);
        return uv0 + (uv1 - uv0) * t;
    };
    std::vector<Vector2> outline = FilledOutline();
    // A fill of 0 gives an empty outline and ends here.
    if (outline.size() < 3) return;
    const Matrix4x4& m = owner()->transformPtr()->localToWorldMatrix();
    std::vector<Vector3> world;
    std::vector<Vector2> uvs;
    world.reserve(outline.size());
    for (const Vector2& p : outline) {
        world.emplace_back(m * Vector4(p, 0.0f, 1.0f));
        uvs.push_back(uvOf(p));
    }
    list.AddTriangleFan(state, world, uvs, finalColor);
}

void Image::VisitFields(FieldVisitor& v) {
    Graphic::VisitFields(v);
    v("sprite", sprite);
    v("type", type);
    v("preserveAspect", preserveAspect);
    v("fillMethod", fillMethod);
    v("fillAmount", fill);
    v("fillClockwise", fillClockwise);
    v("fillOrigin", fillOrigin);
    // The visitor may have written the field directly, so it goes through the range check again.
    SetFillAmount(fill);
}

} // namespace engine
