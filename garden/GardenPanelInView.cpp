#include "garden/GardenPanelInView.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/serial/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "screens/UI_Garden.h"

BREW_REGISTER_COMPONENT(GardenPanelInView)

namespace {
// The screen box of every drawn part under t, grown into lo / hi; false when
// a part lies behind the camera.
bool GrowByDrawnParts(engine::Transform* t, const engine::Camera& cam, engine::Vector2& lo, engine::Vector2& hi,
                      bool& any) {
    engine::GameObject* go = t->owner();
    if (!go->activeInHierarchy()) return true;
    auto graphic = go->GetComponent<engine::Graphic>();
    auto rect = go->GetComponent<engine::RectTransform>();
    if (graphic && graphic->enabled() && graphic->color.a > 0.0f && rect) {
        for (const auto& corner : rect->GetWorldCorners()) {
            const engine::Vector3 s = cam.WorldToScreenPoint(corner);
            if (s.z <= 0.0f) return false;
            lo.x = std::min(lo.x, s.x), lo.y = std::min(lo.y, s.y);
            hi.x = std::max(hi.x, s.x), hi.y = std::max(hi.y, s.y);
        }
        any = true;
    }
    for (int i = 0; i < t->childCount(); ++i)
        if (!GrowByDrawnParts(t->GetChildPtr(i), cam, lo, hi, any)) return false;
    return true;
}
} // namespace

std::optional<engine::Rect> GardenPanelInView::ScreenRect() const {
    auto canvas = GetComponent<engine::Canvas>();
    const engine::Camera* cam = canvas ? canvas->eventCamera() : nullptr;
    if (!cam) return std::nullopt;
    engine::Vector2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    bool any = false;
    // Behind the camera: as far from the screen as can be.
    if (!GrowByDrawnParts(transform().Get(), *cam, lo, hi, any)) return engine::Rect(-1e9f, -1e9f, 0.0f, 0.0f);
    if (!any) return std::nullopt;
    return engine::Rect::MinMaxRect(lo.x, lo.y, hi.x, hi.y);
}

void GardenPanelInView::LateUpdate() {
    auto canvas = GetComponent<engine::Canvas>();
    if (!canvas) return;
    const auto drawn = ScreenRect();
    const bool show = !drawn || UI_Garden::FreeViewOfTheGarden().Shows(*drawn);
    if (canvas->enabled() != show) canvas->SetEnabled(show);
}
