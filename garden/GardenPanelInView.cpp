#include "garden/GardenPanelInView.h"

#include <algorithm>
#include <cmath>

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
#include "garden/MultiCellPOI.h"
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
    // Every panel of the garden is composed each frame: no counted reference here.
    engine::Transform* t = owner()->transformPtr();
    if (!scaler) scaler = GetComponent<GardenUIScaler>();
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

namespace {
bool Holds(GardenPOI& site, const engine::GameObject& panel) {
    std::vector<engine::GameObject*> own;
    site.CollectPanels(own);
    return std::find(own.begin(), own.end(), &panel) != own.end();
}

// The site whose panel this is. A site puts its panels over its own
// footprint, so the site is found among the cells round the panel's place
// (a secondary cell answers for its owner) rather than among every site.
GardenPOI* SiteOfPanel(const GardenController& garden, const engine::GameObject& panel, engine::Vector3 place) {
    const engine::Vector2Int at = garden.grid.WorldToGrid(place);
    for (int x = at.x - 1; x <= at.x + 1; ++x)
        for (int y = at.y - 1; y <= at.y + 1; ++y) {
            auto site = garden.GetGardenPOI(x, y);
            if (!site) continue;
            if (Holds(*site, panel)) return site.Get();
            if (auto* multi = dynamic_cast<MultiCellPOI*>(site.Get()))
                if (auto owner = multi->owner(); owner && Holds(*owner, panel)) return owner.Get();
        }
    return nullptr;
}
} // namespace

GardenPOI* GardenPanelInView::Site() {
    if (site && Holds(*site, *gameObject())) return site.Get();
    auto garden = GardenController::Current();
    GardenPOI* found = garden ? SiteOfPanel(*garden, *gameObject(), place()) : nullptr;
    site = found ? engine::Ref<GardenPOI>(found) : engine::Ref<GardenPOI>();
    return found;
}

std::vector<GardenPOI*> GardenPanelInView::SitesWithPanelsUp() {
    std::vector<GardenPOI*> out;
    for (const auto& ref : panels) {
        GardenPanelInView* p = ref.Get();
        if (!p || !p->isActiveAndEnabled()) continue;
        if (!p->canvas) p->canvas = p->GetComponent<engine::Canvas>();
        // Without a canvas of its own it is drawn by another's: up, as far as can be told.
        if (p->canvas && !p->canvas->enabled()) continue;
        if (GardenPOI* s = p->Site(); s && std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
    }
    return out;
}

namespace {
// What of the ground (x, z) the camera can show of anything standing between
// heights lo and hi: the screen's corners cast onto both heights, boxed. None
// unless every corner looks down onto both heights ahead of the camera (else
// the view reaches the horizon, or the camera stands between them, and
// nothing is ruled out).
struct SeenArea {
    float x0 = 1e30f, z0 = 1e30f, x1 = -1e30f, z1 = -1e30f;
    bool Holds(const engine::Vector3& p) const { return p.x >= x0 && p.x <= x1 && p.z >= z0 && p.z <= z1; }
};

std::optional<SeenArea> AreaSeen(const engine::Camera& cam, const engine::Rect& screen, float lo, float hi) {
    SeenArea area;
    for (const float sx : {screen.xMin(), screen.xMax()})
        for (const float sy : {screen.yMin(), screen.yMax()}) {
            const engine::Ray ray = cam.ScreenPointToRay({sx, sy, 0.0f});
            if (!(ray.direction.y < -1e-6f)) return std::nullopt;
            for (const float y : {lo, hi}) {
                const float t = (y - ray.origin.y) / ray.direction.y;
                if (!(t > 0.0f)) return std::nullopt;
                const engine::Vector3 at = ray.origin + ray.direction * t;
                area.x0 = std::min(area.x0, at.x), area.x1 = std::max(area.x1, at.x);
                area.z0 = std::min(area.z0, at.z), area.z1 = std::max(area.z1, at.z);
            }
        }
    // A rounding's width more, so a panel on the screen's very edge is still measured.
    const float pad = 1e-3f * std::max({area.x1 - area.x0, area.z1 - area.z0, 1.0f});
    area.x0 -= pad, area.z0 -= pad, area.x1 += pad, area.z1 += pad;
    return area;
}

// The transforms that hold a switched-on canvas: a panel with none of them
// above it is its own root canvas, and so sees through its own camera.
std::vector<const engine::Transform*> CanvasHolders() {
    std::vector<const engine::Transform*> out;
    for (const engine::Canvas* c : engine::Canvas::all())
        if (c->enabled() && c->owner()) out.push_back(c->owner()->transformPtr());
    std::sort(out.begin(), out.end());
    return out;
}

// The camera a panel's canvas is seen through when that is plain from the
// canvas alone (a world-space root canvas); none when only its own walk can tell.
const engine::Camera* PlainCamera(const engine::Canvas& canvas, const engine::Camera* main,
                                  const std::vector<const engine::Transform*>& holders) {
    if (canvas.renderMode != engine::RenderMode::WorldSpace) return nullptr;
    for (const engine::Transform* t = canvas.owner()->transformPtr()->parentPtr(); t; t = t->parentPtr())
        if (std::binary_search(holders.begin(), holders.end(), t)) return nullptr;
    return canvas.worldCamera ? canvas.worldCamera.Get() : main;
}
} // namespace

void GardenPanelInView::LayOutAll() {
    std::erase_if(panels, [](const engine::Ref<GardenPanelInView>& p) { return !p; });
    // Once for all panels: the counters, buttons and bar the garden screen pins.
    const UI_Garden::FreeView view = UI_Garden::FreeViewOfTheGarden();
    const engine::Rect screen(0.0f, 0.0f, static_cast<float>(engine::Screen::width()),
                              static_cast<float>(engine::Screen::height()));
    auto garden = GardenController::Current();
    const float groundY = garden ? garden->transform()->position().y : 0.0f;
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
    panelObjects.reserve(panels.size());
    // Back where its owner puts it, at its own size for this zoom (its scaler
    // keeps that size each frame), for whoever reads it while it waits.
    auto rest = [](GardenPanelInView& p, engine::Canvas& canvas) {
        if (p.layoutScaleBy != 1.0f || p.shift != engine::Vector3(0.0f)) {
            p.shift = engine::Vector3(0.0f);
            p.layoutScaleBy = 1.0f;
            p.Compose();
        }
        if (canvas.enabled()) canvas.SetEnabled(false);
    };
    // Most of a large garden lies off the screen: a panel whose place lies
    // outside the ground the main camera shows (at any of the panels'
    // heights) is put to rest before anything is asked of its camera.
    const engine::Ref<engine::Camera> main = engine::Camera::main();
    std::optional<SeenArea> seen;
    if (main) {
        float lo = groundY, hi = groundY;
        for (const auto& ref : panels)
            if (GardenPanelInView* p = ref.Get()) {
                const float y = p->place().y;
                lo = std::min(lo, y), hi = std::max(hi, y);
            }
        seen = AreaSeen(*main, screen, lo, hi);
    }
    const std::vector<const engine::Transform*> holders = seen ? CanvasHolders() : std::vector<const engine::Transform*>();
    for (const auto& ref : panels) {
        GardenPanelInView* p = ref.Get();
        if (!p->isActiveAndEnabled()) continue;
        if (!p->canvas) p->canvas = p->GetComponent<engine::Canvas>();
        engine::Canvas* canvas = p->canvas.Get();
        if (!canvas) continue;
        if (!p->placed) p->TakePlaceAsMade();
        panelObjects.push_back(p->owner());
        if (seen && !seen->Holds(p->home) && PlainCamera(*canvas, main.Get(), holders) == main.Get()) {
            rest(*p, *canvas);
            continue;
        }
        const engine::Camera* cam = canvas->eventCamera();
        // A panel waits until the camera brings its site in: its place, or the
        // ground under it where the site stands (close up, a panel above its
        // site may lie past the screen's top while the site shows). Told
        // first, so only the panels in view are measured.
        const engine::Vector3 pivot = cam ? cam->WorldToScreenPoint(p->home) : engine::Vector3(0.0f);
        auto shows = [&](const engine::Vector3& s) { return s.z > 0.0f && screen.Contains({s.x, s.y}); };
        const bool onScreen =
            cam && (shows(pivot) || shows(cam->WorldToScreenPoint({p->home.x, groundY, p->home.z})));
        if (cam && !onScreen) {
            rest(*p, *canvas);
            continue;
        }
        // Measured where its owner puts it, at its own size for this zoom.
        p->shift = engine::Vector3(0.0f);
        p->layoutScaleBy = 1.0f;
        p->Compose();
        const auto drawn = cam ? p->ScreenRect() : std::nullopt;
        if (!drawn) {
            if (!canvas->enabled()) canvas->SetEnabled(true);
            continue;
        }
        GardenPOI* site = p->Site();
        entries.push_back({p, canvas, cam, pivot, site, {*drawn, {pivot.x, pivot.y}}});
    }
    // The models of the sites whose panels are up, in the order their panels
    // came: a panel of one lies over no other.
    std::vector<std::pair<GardenPOI*, engine::Rect>> models;
    for (const Entry& e : entries)
        if (e.site && std::none_of(models.begin(), models.end(), [&](const auto& m) { return m.first == e.site; }))
            if (const auto box = engine::ModelScreenBox(*e.site->gameObject(), *e.cam, panelObjects).drawn())
                models.emplace_back(e.site, *box);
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
