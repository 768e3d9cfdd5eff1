#include "garden/GardenPanelInView.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/serial/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "garden/GardenController.h"
#include "garden/GardenPanelLayout.h"
#include "garden/sites/GardenTargetArrows.h"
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

engine::Vector3 GardenPanelInView::place() const { return placed ? home : transform()->position(); }

void GardenPanelInView::OnEnable() {
    placed = false;
    panels.push_back(engine::Ref<GardenPanelInView>(this));
}

void GardenPanelInView::OnDisable() {
    std::erase_if(panels, [this](const engine::Ref<GardenPanelInView>& p) { return !p || p.Get() == this; });
    // Back where its owner put it, so whoever reads it while it is off finds that.
    if (placed) Place(home, homeScale);
    placed = false;
}

void GardenPanelInView::TakeHome() {
    auto t = transform();
    if (!placed || t->position() != placedAt) home = t->position();
    if (!placed || t->localScale() != placedScale) homeScale = t->localScale();
    placed = true;
    Place(home, homeScale);
}

void GardenPanelInView::Place(engine::Vector3 at, engine::Vector3 scale) {
    auto t = transform();
    if (t->position() != at) t->SetPosition(at);
    if (t->localScale() != scale) t->SetLocalScale(scale);
    placedAt = t->position();
    placedScale = t->localScale();
}

void GardenPanelInView::LateUpdate() {
    if (laidOutFrame == engine::Time::frameCount()) return;
    laidOutFrame = engine::Time::frameCount();
    LayOutAll();
}

void GardenPanelInView::LayOutAll() {
    std::erase_if(panels, [](const engine::Ref<GardenPanelInView>& p) { return !p; });
    // Once for all panels: the counters, buttons and bar the garden screen pins.
    const UI_Garden::FreeView view = UI_Garden::FreeViewOfTheGarden();
    const engine::Rect screen(0.0f, 0.0f, static_cast<float>(engine::Screen::width()),
                              static_cast<float>(engine::Screen::height()));
    struct Entry {
        GardenPanelInView* panel;
        engine::Canvas* canvas;
        const engine::Camera* cam;
        engine::Vector3 pivot; // screen point and depth of the panel's place
        WantedPanel wanted;
    };
    auto garden = GardenController::Current();
    const float groundY = garden ? garden->transform()->position().y : 0.0f;
    std::vector<Entry> entries;
    for (const auto& ref : panels) {
        GardenPanelInView* p = ref.Get();
        if (!p->isActiveAndEnabled()) continue;
        auto canvas = p->GetComponent<engine::Canvas>();
        if (!canvas) continue;
        p->TakeHome();
        const engine::Camera* cam = canvas->eventCamera();
        const auto drawn = p->ScreenRect();
        if (!cam || !drawn) {
            if (!canvas->enabled()) canvas->SetEnabled(true);
            continue;
        }
        // A panel waits until the camera brings its site in: its place, or the
        // ground under it where the site stands (close up, a panel above its
        // site may lie past the screen's top while the site shows).
        const engine::Vector3 pivot = cam->WorldToScreenPoint(p->home);
        auto shows = [&](const engine::Vector3& s) { return s.z > 0.0f && screen.Contains({s.x, s.y}); };
        const bool onScreen =
            shows(pivot) || shows(cam->WorldToScreenPoint({p->home.x, groundY, p->home.z}));
        if (canvas->enabled() != onScreen) canvas->SetEnabled(onScreen);
        if (!onScreen) continue;
        entries.push_back({p, canvas.Get(), cam, pivot, {*drawn, {pivot.x, pivot.y}}});
    }
    // The panels drawn over their neighbours' keep their places first.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.canvas->sortingOrder > b.canvas->sortingOrder; });
    std::vector<WantedPanel> wanted;
    wanted.reserve(entries.size());
    for (const Entry& e : entries) wanted.push_back(e.wanted);
    // The off-screen pointers along the edges take presses of their own and are kept clear too.
    std::vector<engine::Rect> covered = view.covered;
    if (auto arrows = GardenTargetArrows::Current())
        for (const auto& target : arrows->targetArrows)
            if (target.arrow && target.arrow->gameObject()->activeInHierarchy() && target.arrow->rt)
                covered.push_back(engine::RectTransformUtility::ScreenRect(target.arrow->rt.Get(), nullptr));
    const auto placements = LayOutPanels(wanted, view.screen, covered);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        const PanelPlacement& at = placements[i];
        if (at.scale == 1.0f && at.shift.x == 0.0f && at.shift.y == 0.0f) continue;
        const engine::Vector3 moved =
            e.cam->ScreenToWorldPoint({e.pivot.x + at.shift.x, e.pivot.y + at.shift.y, e.pivot.z});
        e.panel->Place(moved, e.panel->homeScale * at.scale);
        // Seen in perspective a panel moved far changes its shape on the
        // screen: brought onto the box the layout gave it, in a step or two.
        const engine::Rect planned = PlacedRect(e.wanted, at);
        for (int step = 0; step < 2; ++step) {
            const auto drawn = e.panel->ScreenRect();
            if (!drawn || drawn->width <= 0.0f || drawn->height <= 0.0f) break;
            const float shrink = std::min({1.0f, planned.width / drawn->width, planned.height / drawn->height});
            const engine::Vector2 by = planned.center() - drawn->center();
            if (shrink > 0.995f && std::abs(by.x) < 0.5f && std::abs(by.y) < 0.5f) break;
            const engine::Vector3 s = e.cam->WorldToScreenPoint(e.panel->placedAt);
            e.panel->Place(e.cam->ScreenToWorldPoint({s.x + by.x, s.y + by.y, s.z}), e.panel->placedScale * shrink);
        }
    }
}
