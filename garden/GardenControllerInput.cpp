// The garden camera and touch input: pan, pinch, carrying Brewlings, taps on
// sites, focusing, and the camera pose a world loads with.
#include <algorithm>
#include <cmath>

#include "engine/core/Layers.h"
#include "engine/core/Time.h"
#include "engine/core/WallClock.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DrawnOnScreen.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransformUtility.h"
#include "framework/PlayerData.h"
#include "framework/RayCastUtil.h"
#include "framework/SaveCommit.h"
#include "garden/GardenBrewling.h"
#include "garden/GardenController.h"
#include "garden/GardenGridPathFinding.h"
#include "garden/GardenPOI.h"
#include "garden/GardenPanelInView.h"
#include "garden/GardenUIScaler.h"
#include "garden/MultiCellPOI.h"
#include "garden/sites/HiddenBuilding.h"
#include "screens/CameraPositions.h"
#include "screens/CanvasController.h"
#include "screens/UI_Garden.h"
#include "screens/UI_Tutorial.h"

using engine::Input;
using engine::Ref;
using engine::Vector2;
using engine::Vector3;
using CellType = GardenGrid::CellType;

namespace {
constexpr float kFocusQuietTime = 0.5f;
constexpr float kIdleFocusDelay = 2.0f;
constexpr float kTapSlop = 0.025f;

Vector2 Pointer() {
    const Vector3 p = Input::mousePosition();
    return {p.x, p.y};
}

bool PointerActive() {
    return Input::touchCount() > 0 || Input::GetMouseButton(0) || Input::GetMouseButtonDown(0) ||
           Input::GetMouseButtonUp(0);
}

Ref<engine::Camera> MainCamera() { return engine::Camera::main(); }

// The owner of a secondary cell when the owner is one of the kinds a tap treats whole.
Ref<GardenPOI> OwnerFor(const Ref<GardenPOI>& site, std::initializer_list<CellType> kinds) {
    auto* multi = dynamic_cast<MultiCellPOI*>(site.Get());
    if (!multi) return site;
    auto owner = multi->owner();
    if (!owner) return site;
    const CellType t = owner->baseData().cellType;
    return std::find(kinds.begin(), kinds.end(), t) != kinds.end() ? owner : site;
}

// Whether a panel is on the screen: a canvas that is switched off (a panel
// waiting to come into view, or hidden for want of room) draws nothing under
// it, so it takes no press.
bool PanelDrawn(engine::GameObject& panel) {
    if (!panel.activeInHierarchy()) return false;
    const auto parts = panel.GetComponentsInChildren<engine::Graphic>();
    return std::any_of(parts.begin(), parts.end(), [](const auto& g) { return g && engine::IsDrawn(*g); });
}

// The world box of a panel's parts, drawn or waiting to be.
std::pair<Vector3, Vector3> PanelBox(engine::GameObject& panel) {
    Vector3 lo(1e9f), hi(-1e9f);
    for (auto& g : panel.GetComponentsInChildren<engine::Graphic>()) {
        if (!engine::IsDrawn(*g, engine::CanvasSwitch::Ignored)) continue;
        if (auto* rt = engine::RectTransform::Of(g->transform().Get()))
            for (const auto& corner : rt->GetWorldCorners()) {
                lo = glm::min(lo, corner);
                hi = glm::max(hi, corner);
            }
    }
    if (lo.x > hi.x) lo = hi = panel.transform()->position();
    return {lo, hi};
}

// Where a panel of this screen width is best read: across the middle of the
// screen, halfway up the tallest stretch of the free view it fits across.
Vector2 FreeSpotFor(float width) {
    const auto view = UI_Garden::FreeViewOfTheGarden();
    const float x = view.screen.center().x, half = width * 0.5f;
    std::vector<std::pair<float, float>> blocked;
    for (const auto& r : view.covered)
        if (r.xMax() > x - half && r.xMin() < x + half) blocked.emplace_back(r.yMin(), r.yMax());
    std::sort(blocked.begin(), blocked.end());
    float from = view.screen.yMin(), bestFrom = from, bestTo = from;
    auto gap = [&](float to) {
        if (to - from > bestTo - bestFrom) bestFrom = from, bestTo = to;
    };
    for (const auto& [lo, hi] : blocked) {
        gap(lo);
        from = std::max(from, hi);
    }
    gap(view.screen.yMax());
    return {x, (bestFrom + bestTo) * 0.5f};
}

// The site whose world panel (a label, a bubble, a price panel) is drawn
// under the pointer, the nearest to the camera when panels overlap.
Ref<GardenPOI> SiteOfPanelAt(const std::vector<Ref<GardenPOI>>& sites, Vector2 pointer, const engine::Camera& cam) {
    Ref<GardenPOI> best;
    float nearest = 0.0f;
    std::vector<engine::GameObject*> panels;
    for (const auto& site : sites) {
        if (!site) continue;
        panels.clear();
        site->CollectPanels(panels);
        for (auto* panel : panels) {
            if (!panel || !panel->activeInHierarchy()) continue;
            for (auto& g : panel->GetComponentsInChildren<engine::Graphic>()) {
                if (!engine::IsDrawn(*g)) continue;
                auto* rt = engine::RectTransform::Of(g->transform().Get());
                if (!rt || !engine::RectTransformUtility::RectangleContainsScreenPoint(rt, pointer, &cam)) continue;
                const float d = glm::distance(cam.transform()->position(), g->transform()->position());
                if (!best || d < nearest) {
                    best = site;
                    nearest = d;
                }
            }
        }
    }
    return best;
}

} // namespace

// ---------------------------------------------------------------- camera pose

void GardenController::PlaceCamera() {
    if (cam) cam->transform()->SetPosition(camPos + camOffset);
}

void GardenController::RefreshMapLimits() {
    const auto& walkable = GardenGridPathFinding::GetWalkableArea();
    mapLimits = {0, 0, GetLimitX(walkable), GetY(walkable)};
}

void GardenController::SetupCamera() {
    CameraPositions::ForcePosition(CameraPositions::CameraPosition::Garden);
    cam = MainCamera();
    // Ground not yet built counts as open: the limits wait for the whole world.
    if (worldWhole)
        RefreshMapLimits();
    else
        mapLimits = {0, 0, std::max(grid.width - 1, 0), std::max(grid.height - 1, 0)};
    if (grid.hasCameraPos) {
        wantedCamPos = grid.cameraPos;
        wantedCamOffset = grid.cameraOffset;
        ClampCameraWantedPositionStrict();
        camPos = wantedCamPos;
        camOffset = wantedCamOffset;
        currentZoom = glm::length(wantedCamOffset);
    } else {
        grid.hasCameraPos = true;
        // Back along the Garden shot's view direction, 18 units from the ground point.
        Vector3 forward = cam ? cam->transform()->forward() : Vector3(0.0f, -1.0f, 1.0f);
        if (glm::length(forward) < 1e-6f) forward = Vector3(0.0f, -1.0f, 0.0f);
        forward = glm::normalize(forward);
        const float height = cam ? cam->transform()->position().y : 1.0f;
        const bool aheadIsDown = forward.y != 0.0f && height / forward.y < 0.0f;
        camOffset = wantedCamOffset = (aheadIsDown || forward.y == 0.0f ? -forward : forward) * 18.0f;
        currentZoom = 18.0f;
        wantedCamPos = camPos = transform()->position() + Vector3(3.0f, 0.0f, 2.0f);
        grid.cameraOffset = camOffset;
        grid.cameraPos = camPos;
    }
    PlaceCamera();
    if (auto screen = UI_Garden::panel()) screen->SetCardStripActive(true);
    firstVisitPending = true;
}

void GardenController::LeaveGarden() {
    if (inputState == InputState::MoveBrewling && grabbedBrewling) grabbedBrewling->DropBrewling();
    grabbedBrewling = {};
    inputState = InputState::None;
    gameObject()->SetActive(false);
    CameraPositions::ForcePosition(CameraPositions::CameraPosition::Start);
}

void GardenController::FirstVisitFocus() {
    const int world = PlayerData::WorldIdx();
    auto tutorial = UI_Tutorial::Find();
    if (world == 1 && !PlayerData::HasFocusedCauldron(1)) {
        showDragBrewlingInTutorial = false;
        PlayerData::SetHasFocusedCauldron(1, true);
        if (tutorial) tutorial->HideTutorials();
        for (auto& poi : pois)
            if (poi && poi->baseData().cellType == CellType::Cauldron) {
                FocusOnPosition(poi->centerPosition());
                break;
            }
        return;
    }
    const bool portalVisit = (PlayerData::TimesEnteredGarden() == 2 && world == 0) ||
                             (world == 1 && PlayerData::HasMergedBrewling());
    if (!PlayerData::HasFocusedPortal(world) && portalVisit && portalPOI) {
        const Vector3 start = wantedCamPos;
        if (world == 1)
            if (auto screen = UI_Garden::panel()) screen->SetCardStripActive(false);
        showDragBrewlingInTutorial = false;
        PlayerData::SetHasFocusedPortal(world, true);
        Ref<GardenController> self(this);
        GardenDelayedCall(0.75f, [self] {
            if (self && self->portalPOI) self->FocusOnPosition(self->portalPOI->centerPosition());
        });
        GardenDelayedCall(1.75f, [self] {
            if (self && self->portalPOI) self->portalPOI->gameObject()->SendMessage("PlayObjectiveAnim");
        });
        GardenDelayedCall(3.75f, [self, start] {
            if (!self) return;
            if (auto* portal = dynamic_cast<GardenPortal*>(self->portalPOI.Get()); portal && portal->objectiveAnim)
                portal->objectiveAnim->gameObject()->SetActive(false);
            self->FocusOnPosition(start);
            auto screen = UI_Garden::panel();
            // The card strip the second world's introduction put away comes back with the camera.
            if (screen) screen->ToggleScrollRect();
            if (screen && !screen->brewlingElements.empty())
                if (auto t = UI_Tutorial::Find()) t->ShowTutorial(UI_Tutorial::TutorialID::garden);
        });
        if (tutorial) tutorial->HideTutorials();
        return;
    }
    showDragBrewlingInTutorial = true;
    // The screen made its cards before this first frame of the visit.
    if (auto screen = UI_Garden::panel()) screen->ShowDragHint();
}

// ---------------------------------------------------------------- per frame

void GardenController::Update() {
    if (!worldWhole) BuildSomeSites(buildSecondsAFrame);
    if (cam && grid.width > 0 && grid.height > 0) {
        if (firstVisitPending) {
            firstVisitPending = false;
            FirstVisitFocus();
        }
        WatchOffers();
        UpdateInput();
        // A gesture on the garden itself (not a press on the screen's buttons).
        if (inputState != InputState::None) lastPointerTime = engine::Time::time();
        if (glm::length(wantedCamOffset) > 1e-6f) wantedCamOffset = glm::normalize(wantedCamOffset) * currentZoom;
        const float m = glm::length(camOffset);
        camOffset = engine::Lerp(camOffset, wantedCamOffset, 0.2f);
        const float now = glm::length(camOffset);
        if (std::abs(now - m) > 0.0001f && GardenUIScaler::OnGUIScaled.hasListeners())
            GardenUIScaler::OnGUIScaled.Invoke(engine::InverseLerp(kMinZoom, kMaxZoom, now));
        camPos = engine::Lerp(camPos, wantedCamPos, 0.05f);
        PlaceCamera();
        grid.cameraPos = wantedCamPos;
        grid.cameraOffset = wantedCamOffset;
    }
    // Stamped even without a camera, so a save always carries the current time.
    grid.lastUpdateTick = engine::DateTime::Now().ticks;
    UpdateIncreaseWorkspeed();
    workIndex.KeepUp();
}

void GardenController::FixedUpdate() { UpdateInputFixed(); }

void GardenController::UpdateInput() {
    if (engine::Time::time() - lastFocusTime < kFocusQuietTime) {
        // A carried Brewling is let go where it is, never left busy in the air.
        if (inputState == InputState::MoveBrewling && grabbedBrewling) grabbedBrewling->DropBrewling();
        grabbedBrewling = {};
        touchedPOI = {};
        inputState = InputState::None;
        return;
    }
    if (Input::touchCount() >= 2) {
        switch (inputState) {
        case InputState::TouchPOI:
            // A second finger turns a touch on a site into a pinch: only a
            // one-finger tap acts on a site.
            touchedPOI = {};
            [[fallthrough]];
        case InputState::None:
        case InputState::Drag: {
            UpdatePinch();
            const Vector2 mid = (Input::GetTouch(0).position + Input::GetTouch(1).position) * 0.5f;
            StartDrag(mid);
            inputState = InputState::Pinch;
            break;
        }
        case InputState::Pinch:
            UpdateDrag((pinchLast[0] + pinchLast[1]) * 0.5f);
            UpdatePinch();
            break;
        case InputState::MoveBrewling: UpdateDragBrewlingScreenEdge(Pointer()); break;
        }
        return;
    }
    if (PointerActive()) {
        // A press while an earlier tap still sends Brewlings (the state stays
        // TouchPOI meanwhile) is a new tap on what lies under it now.
        if (inputState == InputState::TouchPOI && Input::GetMouseButtonDown(0)) {
            touchedPOI = {};
            inputState = InputState::None;
        }
        switch (inputState) {
        case InputState::None: MouseDown(); break;
        case InputState::Pinch: StartDrag(Pointer()); break;
        case InputState::Drag: UpdateDrag(Pointer()); break;
        case InputState::MoveBrewling: UpdateDragBrewlingScreenEdge(Pointer()); break;
        case InputState::TouchPOI: {
            const Vector2 start(inputStartPos.x, inputStartPos.y);
            if (glm::length(Pointer() - start) > kTapSlop * static_cast<float>(engine::Screen::height()))
                StartDrag(Pointer());
            break;
        }
        }
        return;
    }
    switch (inputState) {
    case InputState::TouchPOI: ReleaseOnPOI(); return;
    case InputState::MoveBrewling:
        if (grabbedBrewling) grabbedBrewling->DropBrewling();
        grabbedBrewling = {};
        break;
    default: break;
    }
    inputState = InputState::None;
}

void GardenController::MouseDown() {
    if (!RayCastUtil::IsMouseDown()) return;
    inputStartPos = Input::mousePosition();
    auto main = MainCamera();
    // A press on a site's panel is the site's, whatever lies behind the panel.
    if (main)
        if (auto site = SiteOfPanelAt(pois, Pointer(), *main)) {
            inputState = InputState::TouchPOI;
            touchedPOI = site;
            return;
        }
    engine::RaycastHit hit;
    const int mask = engine::LayerMask::GetMask({"Garden"});
    if (main && engine::Physics::Raycast(main->ScreenPointToRay(inputStartPos), hit, RayCastUtil::kRayLength, mask) &&
        hit.collider) {
        auto go = hit.collider->gameObject();
        if (auto b = go->GetComponent<GardenBrewling>()) {
            inputState = InputState::MoveBrewling;
            downTime = 0.0f;
            grabbedBrewling = b;
            b->SetBusy();
            return;
        }
        Ref<GardenPOI> site = go->GetComponent<GardenPOI>();
        // An overgrown site's own cell colliders sit on children of their own:
        // the one hit names the footprint cell at its index.
        if (!site)
            if (auto* hidden = dynamic_cast<HiddenBuilding*>(go->GetComponentInParent<GardenPOI>().Get())) {
                const auto& cols = hidden->cols;
                const auto hitCol = std::find_if(cols.begin(), cols.end(), [&](const Ref<engine::BoxCollider>& col) {
                    return col && static_cast<engine::Collider*>(col.Get()) == hit.collider.Get();
                });
                const auto cells = hidden->GetMultiCells();
                const auto index = static_cast<std::size_t>(hitCol - cols.begin());
                if (hitCol != cols.end() && index < cells.size()) site = cells[index];
            }
        if (site) {
            inputState = InputState::TouchPOI;
            touchedPOI = OwnerFor(site, {CellType::Shrub, CellType::Building, CellType::ManaTree, CellType::Portal});
        }
    }
    if (inputState == InputState::None) StartDrag(Pointer());
}

void GardenController::WatchOffers() {
    const float now = engine::Time::time();
    // An offer is drawn only on a panel of its site whose canvas is on; the
    // sites whose offer was drawn till now are looked at too, to be told it
    // went. Every other site's watch already holds nothing.
    std::vector<GardenPOI*> look = GardenPanelInView::SitesWithPanelsUp();
    for (const auto& site : offersOnShow)
        if (site && std::find(look.begin(), look.end(), site.Get()) == look.end()) look.push_back(site.Get());
    offersOnShow.clear();
    for (GardenPOI* site : look)
        if (site->WatchOffer(&PanelDrawn, now)) offersOnShow.emplace_back(site);
}

bool GardenController::SendBrewlingForTap(const Ref<GardenPOI>& site, bool toSlot) {
    // Its path would cross ground not yet built.
    if (!site || !worldWhole) return false;
    auto b = GetBrewlingForTapCommand(*site);
    if (!b || GardenGridPathFinding::GetAccessablePositions(b->brewlingData().position, true)
                      .count(site->baseData().gridPosition) == 0)
        return false;
    b->SetBusy();
    if (toSlot ? b->GoToBuilding(site) : b->GoToPOI(site)) return true;
    b->SetIdle();
    return false;
}

void GardenController::ShowPanel(engine::GameObject& panel, Vector3 fallback) {
    auto main = MainCamera();
    if (!main) {
        FocusOnPosition(fallback);
        return;
    }
    // The camera only slides: a point keeps its ray's direction from it. So the
    // panel's middle shows at the free spot once the camera stands on its ray
    // back from the panel, at the height the camera keeps over the ground.
    const auto [lo, hi] = PanelBox(panel);
    const Vector3 middle = (lo + hi) * 0.5f;
    const Vector3 a = main->WorldToScreenPoint(lo), b = main->WorldToScreenPoint(hi);
    const Vector2 spot = FreeSpotFor(std::abs(a.x - b.x));
    const Vector3 dir = main->ScreenPointToRay(Vector3(spot, 0.0f)).direction;
    const float ground = wantedCamPos.y, height = wantedCamOffset.y;
    if (std::abs(dir.y) < 1e-4f) {
        FocusOnPosition(fallback);
        return;
    }
    const float along = (ground + height - middle.y) / dir.y;
    FocusOnPosition(middle + dir * along - wantedCamOffset);
}

void GardenController::ReleaseOnPOI() {
    // A site removed under a held finger (a shrub cleared meanwhile) takes the tap with it.
    if (!touchedPOI) {
        touchedPOI = {};
        inputState = InputState::None;
        return;
    }
    touchedPOI = OwnerFor(touchedPOI, {CellType::Building, CellType::ManaTree, CellType::Portal, CellType::PortalGem,
                                       CellType::Cauldron});
    auto site = touchedPOI;
    // Looked at again next frame, when the site is taken: its own tap runs then.
    if (site->baseData().isReadyToExecute && !site->isOccupied() && SendBrewlingForTap(site, false)) return;
    const TapOffer offer = site->OfferAsShown();
    const bool drawn = !offer.Costs() || !offer.panel || PanelDrawn(*offer.panel);
    // What this tap would pay is not on the screen: it brings the site into
    // view with its price where the price can be read, and only a tap after
    // that pays.
    if (!drawn) ShowPanel(*offer.panel, site->centerPosition());
    // A price drawn only a moment ago (often by the tap before this one)
    // stays on show, and a tap once it could be read pays.
    if (!drawn || !offer.Read(engine::Time::time())) {
        touchedPOI = {};
        inputState = InputState::None;
        return;
    }
    // What a site's tap pays and what it changes on the site commit together.
    const SaveCommit commit;
    const bool wantsBrewling = site->TakeOffer(offer);
    // One Brewling per frame until the building has no free slot.
    if (site && wantsBrewling && site->baseData().cellType == CellType::Building && SendBrewlingForTap(site, true))
        return;
    touchedPOI = {};
    inputState = InputState::None;
}

void GardenController::UpdatePinch() {
    if (inputState != InputState::Pinch) {
        inputState = InputState::Pinch;
        pinchLast = {Input::GetTouch(0).position, Input::GetTouch(1).position};
        pinchLastDist = glm::length(pinchLast[0] - pinchLast[1]);
    }
    pinchCurrent = {Input::GetTouch(0).position, Input::GetTouch(1).position};
    const float d = glm::length(pinchCurrent[0] - pinchCurrent[1]);
    const float screenHeight = std::max(1.0f, static_cast<float>(engine::Screen::height()));
    currentZoom =
        std::clamp(currentZoom + zoomSensitivity * 25.0f * (pinchLastDist - d) / screenHeight, kMinZoom, kMaxZoom);
    pinchLast = pinchCurrent;
    pinchLastDist = d;
    ClampCameraWantedPosition();
}

Vector3 GardenController::GetDragPos(Vector2 screenPoint) {
    if (!cam) return lastMousePos;
    const engine::Ray ray = cam->ScreenPointToRay(Vector3(screenPoint, 0.0f));
    const engine::Plane ground(Vector3(0.0f, 1.0f, 0.0f), transform()->position());
    float enter = 0.0f;
    if (!ground.Raycast(ray, enter)) return lastMousePos;
    return ray.GetPoint(enter);
}

void GardenController::StartDrag(Vector2 screenPoint) {
    inputState = InputState::Drag;
    lastMousePos = GetDragPos(screenPoint);
    RefreshMapLimits();
}

void GardenController::UpdateDrag(Vector2 screenPoint) {
    const Vector3 q = GetDragPos(screenPoint);
    wantedCamPos.x -= 2.0f * (q.x - lastMousePos.x);
    wantedCamPos.z -= 2.0f * (q.z - lastMousePos.z);
    lastMousePos = q;
    ClampCameraWantedPosition();
}

void GardenController::UpdateDragBrewlingScreenEdge(Vector2) {
    if (!cam) return;
    const Vector3 v = cam->ScreenToViewportPoint(Input::mousePosition());
    const float dx = v.x - 0.5f, dy = v.y - 0.5f;
    const float dt = engine::Time::deltaTime();
    auto sign = [](float f) { return f < 0.0f ? -1.0f : 1.0f; };
    if (std::abs(dx) > 0.4f) wantedCamPos.x += engine::Clamp01((std::abs(dx) - 0.35f) * 10.0f) * dt * sign(dx) * 10.0f;
    if (dy > 0.4f) wantedCamPos.z += engine::Clamp01((std::abs(dy) - 0.35f) * 10.0f) * dt * sign(dy) * 10.0f;
    if (dy < -0.2f) {
        downTime += dt;
        if (downTime > 0.5f) wantedCamPos.z += engine::Clamp01((std::abs(dy) - 0.2f) * 10.0f) * dt * sign(dy) * 10.0f;
    } else {
        downTime = 0.0f;
    }
    ClampCameraWantedPosition();
}

void GardenController::ClampCameraWantedPosition() {
    const Vector3 lo = grid.GridPosToWorld(-2, -1), hi = grid.GridPosToWorld(grid.width + 1, grid.height);
    wantedCamPos.x = std::clamp(wantedCamPos.x, std::min(lo.x, hi.x), std::max(lo.x, hi.x));
    wantedCamPos.z = std::clamp(wantedCamPos.z, std::min(lo.z, hi.z), std::max(lo.z, hi.z));
}

void GardenController::ClampCameraWantedPositionStrict() {
    const Vector3 lo = grid.GridPosToWorld(0, 0), hi = grid.GridPosToWorld(grid.width, grid.height);
    wantedCamPos.x = std::clamp(wantedCamPos.x, std::min(lo.x, hi.x), std::max(lo.x, hi.x));
    wantedCamPos.z = std::clamp(wantedCamPos.z, std::min(lo.z, hi.z), std::max(lo.z, hi.z));
}

void GardenController::FocusOnPosition(Vector3 position) {
    lastFocusTime = engine::Time::time();
    wantedCamPos = position;
}

float GardenController::currentZoomNormalized() const {
    return engine::InverseLerp(kMinZoom, kMaxZoom, glm::length(camOffset));
}

int GardenController::GetLimitX(const GardenGridPathFinding::WalkMap& walkable) const {
    for (int x = grid.width - 1; x >= 0; --x)
        for (int y = grid.height - 1; y >= 0; --y) {
            const bool open = walkable.Inside({x, y}) && walkable(x, y);
            if (open || !GetGardenPOI(x, y)) return x;
        }
    return grid.width;
}

int GardenController::GetY(const GardenGridPathFinding::WalkMap& walkable) const {
    for (int y = grid.height - 1; y >= 0; --y)
        for (int x = grid.width - 1; x >= 0; --x)
            if (walkable.Inside({x, y}) && walkable(x, y)) return y;
    return grid.height;
}

engine::Vector2Int GardenController::GetGridLimit(const GardenGridPathFinding::WalkMap& walkable) const {
    return {GetLimitX(walkable), GetY(walkable)};
}

void GardenController::UpdateInputFixed() {
    if (inputState == InputState::MoveBrewling) {
        auto main = MainCamera();
        if (!grabbedBrewling || !main) return;
        const engine::Ray ray = main->ScreenPointToRay(Input::mousePosition());
        float enter = 0.0f;
        if (plane.Raycast(ray, enter)) grabbedBrewling->DragTo(ray.GetPoint(enter));
        auto screen = UI_Garden::panel();
        auto strip = screen && screen->scrollRect
                         ? Ref<engine::RectTransform>(engine::RectTransform::Of(screen->scrollRect->transform().Get()))
                         : Ref<engine::RectTransform>{};
        if (!strip) return;
        // A strip hidden for want of cards misses the canvas's layout pass; its
        // place is worked out here so a Brewling can still be put back on it.
        if (!strip->gameObject()->activeInHierarchy()) strip->ApplyLayout();
        auto canvas = strip->GetComponentInParent<engine::Canvas>();
        const bool overlay = !canvas || canvas->renderMode == engine::RenderMode::ScreenSpaceOverlay;
        Vector2 local;
        if (engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(strip.Get(), Pointer(),
                                                                            overlay ? nullptr : main.Get(), local) &&
            local.y < 0.75f * strip->rect().height) {
            // Let go over the card strip: the Brewling leaves the garden and its card comes back.
            auto b = grabbedBrewling;
            grabbedBrewling = {};
            inputState = InputState::None;
            RemoveBrewling(b);
            screen->AddMissingBrewlings();
        }
        return;
    }
    if (inputState != InputState::None) return;
    auto& waiting = GardenBuilding::buildingsToFocusOn;
    // Never under a finger: a focus then would swallow the press it came with.
    const float quiet = engine::Time::time() - std::max(lastFocusTime, lastPointerTime);
    if (quiet <= kIdleFocusDelay || PointerActive() || waiting.empty() || CanvasController::AnyPopupOpen()) return;
    std::erase_if(waiting, [](const Ref<GardenBuilding>& b) { return !b; });
    if (waiting.empty()) return;
    auto first = waiting.front();
    GardenBuilding::RemoveFromFocusList(*first);
    FocusOnPosition(first->centerPosition());
}
