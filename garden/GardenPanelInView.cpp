#include "garden/GardenPanelInView.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/serial/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DrawnOnScreen.h"
#include "engine/ui/RectTransformUtility.h"
#include "garden/GardenController.h"
#include "garden/GardenPOI.h"
#include "garden/GardenPanelLayout.h"
#include "garden/GardenUIScaler.h"
#include "garden/sites/GardenTargetArrows.h"
#include "screens/UI_Garden.h"

BREW_REGISTER_COMPONENT(GardenPanelInView)

namespace {
// How far a site's panel may stand from its place, in screen heights, so it
// still reads as its site's.
constexpr float kShortWay = 0.08f;
} // namespace

std::optional<engine::Rect> GardenPanelInView::ScreenRect() const {
    auto canvas = GetComponent<engine::Canvas>();
    const engine::Camera* cam = canvas ? canvas->eventCamera() : nullptr;
    if (!cam) return std::nullopt;
    const engine::ScreenBox box = engine::DrawnScreenBox(*gameObject(), *cam, engine::CanvasSwitch::Ignored);
    if (!box.any) return std::nullopt;
    // Behind the camera: as far from the screen as can be.
    if (box.behindCamera) return engine::Rect(-1e9f, -1e9f, 0.0f, 0.0f);
    return box.rect;
}

engine::Vector3 GardenPanelInView::place() const { return placed ? home : transform()->position(); }

void GardenPanelInView::OnEnable() { panels.push_back(engine::Ref<GardenPanelInView>(this)); }

void GardenPanelInView::OnDisable() {
    std::erase_if(panels, [this](const engine::Ref<GardenPanelInView>& p) { return !p || p.Get() == this; });
    // Back where its owner put it, so whoever reads it while it is off finds that.
    shift = engine::Vector3(0.0f);
    layoutScaleBy = 1.0f;
    if (placed) Compose();
}

void GardenPanelInView::TakePlaceAsMade() {
    home = transform()->position();
    ownScale = transform()->localScale();
    placed = true;
}

void GardenPanelInView::SetPlace(engine::Vector3 at) {
    if (!placed) TakePlaceAsMade();
    home = at;
    Compose();
}

void GardenPanelInView::Compose() {
    auto t = transform();
    auto scaler = GetComponent<GardenUIScaler>();
    const engine::Vector3 size = (scaler ? scaler->scale * GardenUIScaler::ZoomSize() : ownScale) * layoutScaleBy;
    if (t->localScale() != size) t->SetLocalScale(size);
    if (!placed) return;
    const engine::Vector3 at = home + shift;
    if (t->position() != at) t->SetPosition(at);
}

void PlacePanel(engine::GameObject& panel, engine::Vector3 at) {
    if (auto inView = panel.GetComponent<GardenPanelInView>()) inView->SetPlace(at);
    else panel.transform()->SetPosition(at);
}

void GardenPanelInView::LayOutAll() {
    std::erase_if(panels, [](const engine::Ref<GardenPanelInView>& p) { return !p; });
    // Once for all panels: the counters, buttons and bar the garden screen pins.
    const UI_Garden::FreeView view = UI_Garden::FreeViewOfTheGarden();
    const engine::Rect screen(0.0f, 0.0f, static_cast<float>(engine::Screen::width()),
                              static_cast<float>(engine::Screen::height()));
    auto garden = GardenController::Current();
    const float groundY = garden ? garden->transform()->position().y : 0.0f;
    // Whose panel is whose: a site's panels keep beside it and off the others.
    std::map<const engine::GameObject*, GardenPOI*> siteOf;
    if (garden) {
        std::vector<engine::GameObject*> own;
        for (const auto& site : garden->pois) {
            if (!site) continue;
            own.clear();
            site->CollectPanels(own);
            for (auto* panel : own)
                if (panel) siteOf.emplace(panel, site.Get());
        }
    }
    struct Entry {
        GardenPanelInView* panel;
        engine::Canvas* canvas;
        const engine::Camera* cam;
        engine::Vector3 pivot; // screen point and depth of the panel's place
        GardenPOI* site;
        WantedPanel wanted;
    };
    std::vector<Entry> entries;
    std::vector<const engine::GameObject*> panelObjects;
    for (const auto& ref : panels) {
        GardenPanelInView* p = ref.Get();
        if (!p->isActiveAndEnabled()) continue;
        auto canvas = p->GetComponent<engine::Canvas>();
        if (!canvas) continue;
        if (!p->placed) p->TakePlaceAsMade();
        // Measured where its owner puts it, at its own size for this zoom.
        p->shift = engine::Vector3(0.0f);
        p->layoutScaleBy = 1.0f;
        p->Compose();
        panelObjects.push_back(p->gameObject().Get());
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
        if (!onScreen) {
            if (canvas->enabled()) canvas->SetEnabled(false);
            continue;
        }
        const auto site = siteOf.find(p->gameObject().Get());
        entries.push_back({p, canvas.Get(), cam, pivot, site == siteOf.end() ? nullptr : site->second,
                           {*drawn, {pivot.x, pivot.y}}});
    }
    // The models of the sites whose panels are up: a panel of one lies over no other.
    std::map<GardenPOI*, engine::Rect> models;
    for (const Entry& e : entries)
        if (e.site && !models.count(e.site))
            if (const auto box = engine::ModelScreenBox(*e.site->gameObject(), *e.cam, panelObjects).drawn())
                models.emplace(e.site, *box);
    for (Entry& e : entries) {
        if (!e.site) continue;
        // A short way: about a label's height, or its own size when close up
        // it is drawn large.
        e.wanted.maxShift = std::max(kShortWay * screen.height, std::max(e.wanted.rect.width, e.wanted.rect.height));
        e.wanted.mayHide = true;
        for (const auto& [site, box] : models)
            if (site != e.site) e.wanted.avoid.push_back(box);
            else e.wanted.beside = box;
        e.wanted.besideGap = kShortWay * screen.height;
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
        if (e.canvas->enabled() != at.shown) e.canvas->SetEnabled(at.shown);
        if (!at.shown || (at.scale == 1.0f && at.shift.x == 0.0f && at.shift.y == 0.0f)) continue;
        GardenPanelInView& panel = *e.panel;
        panel.shift = e.cam->ScreenToWorldPoint({e.pivot.x + at.shift.x, e.pivot.y + at.shift.y, e.pivot.z}) -
                      panel.home;
        panel.layoutScaleBy = at.scale;
        panel.Compose();
        // Seen in perspective a panel moved far changes its shape on the
        // screen: brought onto the box the layout gave it, in a step or two.
        const engine::Rect planned = PlacedRect(e.wanted, at);
        for (int step = 0; step < 2; ++step) {
            const auto drawn = panel.ScreenRect();
            if (!drawn || drawn->width <= 0.0f || drawn->height <= 0.0f) break;
            const float shrink = std::min({1.0f, planned.width / drawn->width, planned.height / drawn->height});
            const engine::Vector2 by = planned.center() - drawn->center();
            if (shrink > 0.995f && std::abs(by.x) < 0.5f && std::abs(by.y) < 0.5f) break;
            const engine::Vector3 now = panel.home + panel.shift;
            const engine::Vector3 s = e.cam->WorldToScreenPoint(now);
            panel.shift = e.cam->ScreenToWorldPoint({s.x + by.x, s.y + by.y, s.z}) - panel.home;
            panel.layoutScaleBy *= shrink;
            panel.Compose();
        }
    }
}
