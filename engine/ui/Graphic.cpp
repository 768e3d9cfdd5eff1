/*
 * Keeps a process-wide list of live graphics and supplies what they share: finding their canvas,
 * placing their rectangle in the world and drawing it as one quad. The constructor and destructor
 * maintain the list, so it holds disabled graphics too and readers of all() must filter them.
 * Populate gets the world corners from WorldQuad and appends them to the caller's draw list.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/internal/CanvasSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/render/Material.h"
#include "engine/serial/Field.h"

namespace engine {
namespace {
// Never destroyed: scene objects left at exit are deleted after function statics.
std::vector<Graphic*>& Registry() {
    static auto* list = new std::vector<Graphic*>();
    return *list;
}
} // namespace

Graphic::Graphic() {
    Registry().push_back(this);
}
Graphic::~Graphic() {
    auto& r = Registry();
    // Erasing shifts the later entries, so a loop over all() must not delete graphics.
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}
const std::vector<Graphic*>& Graphic::all() {
    return Registry();
}

RectTransform* Graphic::rectTransform() const {
    return RectTransform::Of(owner()->transformPtr());
}

// Null when neither this object nor an ancestor has a canvas. The kind bit is what makes the
// static_cast valid.
Canvas* Graphic::canvas() const {
    for (Transform* t = owner()->transformPtr(); t; t = t->parentPtr())
        for (auto& c : t->owner()->allComponents())
            if (UiKindOf(*c) & kUiCanvas) return static_cast<Canvas*>(c.get());
    return nullptr;
}

void Graphic::WorldQuad(const Rect& r, Vector3 (&out)[4]) const {
    const Matrix4x4& m = owner()->transformPtr()->localToWorldMatrix();
    const Vector2 c[4] = {
        {r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
    for (int i = 0; i < 4; ++i)
        out[i] = Vector3(m * Vector4(c[i], 0.0f, 1.0f));
}

void Graphic::Populate(UiDrawList& list, const UiDrawCommand& state, const Color& multiplier) const {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Vector3 q[4];
    WorldQuad(rt->rect(), q);
    // Same corner order as WorldQuad, so each uv lands on its own corner.
    const Vector2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    Color c = color * multiplier;
    if (c.a <= 0.0f) return;
    list.AddQuad(state, q, uv, c);
}

void Graphic::VisitFields(FieldVisitor& v) {
    v("color", color);
    v("raycastTarget", raycastTarget);
    v("material", material);
}

} // namespace engine
