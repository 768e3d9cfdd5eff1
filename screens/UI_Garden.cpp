#include "screens/UI_Garden.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Network.h"
#include "engine/platform/Publisher.h"
#include "engine/render/Screen.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/Json.h"
#include "engine/serial/TypeRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransformUtility.h"
#include "framework/EditorActions.h"
#include "framework/RoutineHelper.h"
#include "framework/TextDataDisplayer.h"
#include "garden/GardenBrewling.h"
#include "garden/GardenController.h"
#include "garden/GardenGrid.h"
#include "garden/GardenPOI.h"
#include "garden/RemainingTime.h"
#include "garden/sites/GardenProgressBar.h"
#include "garden/sites/GardenTargetArrows.h"
#include "level/Level.h"
#include "level/LevelAssets.h"
#include "level/LevelFunnel.h"
#include "screens/BrewlingElement.h"
#include "screens/CameraPositions.h"
#include "screens/CanvasController.h"
#include "screens/UI_FadeToBlack.h"
#include "screens/UI_Main.h"
#include "screens/UI_ManacrystalCollected.h"
#include "screens/UI_Tutorial.h"

BREW_REGISTER_COMPONENT(UI_Garden)

using engine::Ref;

void UI_Garden::VisitFields(engine::FieldVisitor& v) {
    UI_Panel::VisitFields(v);
    v("scrollGroup", scrollGroup);
    v("gardenProgressBarTemplate", gardenProgressBarTemplate);
    v("targetArrows", targetArrows);
    v("brewlingElementTemplate", brewlingElementTemplate);
    v("scrollRect", scrollRect);
    v("backButton", backButton);
    v("ManaCrystalCollectPfx", ManaCrystalCollectPfx);
    v("increaseWorkerSpeedBtn", increaseWorkerSpeedBtn);
    v("increaseWorkerSpeedBtnTxt", increaseWorkerSpeedBtnTxt);
    v("beastiaryNewTag", beastiaryNewTag);
    v("newWorldButton", newWorldButton);
}

Ref<UI_Garden> UI_Garden::panel() {
    if (cached) return cached;
    auto found = engine::World::Get().FindObjectsOfType<UI_Garden>(true);
    if (!found.empty()) cached = found.front();
    return cached;
}

Ref<UI_ManacrystalCollected> UI_Garden::CrystalCounter() {
    auto p = panel();
    return p ? p->ManaCrystalCollectPfx : Ref<UI_ManacrystalCollected>{};
}

UI_Garden::FreeView UI_Garden::FreeViewOfTheGarden() {
    FreeView view;
    view.screen = engine::Rect(0.0f, 0.0f, static_cast<float>(engine::Screen::width()),
                               static_cast<float>(engine::Screen::height()));
    auto p = panel();
    if (!p || !p->gameObject()->activeInHierarchy()) return view;
    // What is pinned to the top or the bottom edge and draws something.
    float bottom = view.screen.height;
    bool pinnedBelow = false;
    auto t = p->transform();
    for (int i = 0; i < t->childCount(); ++i) {
        engine::GameObject* child = t->GetChildPtr(i)->owner();
        if (!child->activeInHierarchy() || !child->GetComponent<engine::Graphic>()) continue;
        auto rt = child->GetComponent<engine::RectTransform>();
        if (!rt) continue;
        const bool top = rt->anchorMin().y >= 1.0f, below = rt->anchorMax().y <= 0.0f;
        if (!top && !below) continue;
        const engine::Rect r = engine::RectTransformUtility::ScreenRect(rt.Get(), nullptr);
        view.covered.push_back(r);
        if (below) bottom = std::min(bottom, r.yMin()), pinnedBelow = true;
    }
    // Below the lowest of them the banner stands.
    if (pinnedBelow) view.screen = engine::Rect::MinMaxRect(0.0f, bottom, view.screen.width, view.screen.height);
    return view;
}

bool UI_Garden::FreeView::Shows(const engine::Rect& r) const {
    if (r.xMin() < screen.xMin() || r.yMin() < screen.yMin() || r.xMax() > screen.xMax() || r.yMax() > screen.yMax())
        return false;
    return std::none_of(covered.begin(), covered.end(), [&](const engine::Rect& c) { return c.Overlaps(r); });
}

void UI_Garden::Awake() {
    UI_Panel::Awake();
    if (!cached) cached = Ref<UI_Garden>(this);
    // Buttons of the scene template call these by name.
    RegisterMessage("ClickedIncreaseWorkerSpeed", std::function<void()>([this] { ClickedIncreaseWorkerSpeed(); }));
    RegisterMessage("ClickedToggleWorld", std::function<void()>([this] { ClickedToggleWorld(); }));
    RegisterMessage("ClickedBackToMain", std::function<void()>([this] { ClickedBackToMain(); }));
    RegisterMessage("ClickedBeastiary", std::function<void()>([this] { ClickedBeastiary(); }));
}

void UI_Garden::OnDestroy() {
    if (cached.Get() == this) cached = {};
}

bool UI_Garden::IsBarHidden() { return PlayerData::WorldIdx() == 1 && !PlayerData::HasMergedBrewling(); }

std::vector<int> UI_Garden::OtherWorldBrewlingIds() {
    const std::string text = PlayerData::WorldIdx() == 1 ? PlayerData::SavedGardenGrid() : PlayerData::SavedGardenGrid2();
    std::vector<int> ids;
    if (text.empty()) return ids;
    GardenGrid other;
    if (!engine::FromJson(text, other, "GardenGrid")) {
        engine::Log::Error("UI_Garden: the other garden world's saved text does not read; only this world's "
                           "Brewlings are kept off the card bar");
        return ids;
    }
    for (const auto& b : other.brewlings) ids.push_back(b.brewlingId);
    return ids;
}

std::vector<PlayerData::SavedBrewling> UI_Garden::UnplacedBrewlings() const {
    auto candidates = PlayerData::GetSavedBrewlings().brewlings;
    std::vector<int> placed;
    if (auto garden = GardenController::Current())
        for (const auto& b : garden->brewlings)
            if (b) placed.push_back(b->brewlingData().brewlingId);
    const auto other = OtherWorldBrewlingIds();
    placed.insert(placed.end(), other.begin(), other.end());
    std::erase_if(candidates, [&](const PlayerData::SavedBrewling& s) {
        return std::find(placed.begin(), placed.end(), s.brewlingId) != placed.end();
    });
    return candidates;
}

void UI_Garden::OnEnable() {
    UI_Panel::OnEnable();
    if (!cached) cached = Ref<UI_Garden>(this);
    scrollRect = GetComponentInChildren<engine::ScrollRect>(true);
    if (gardenProgressBarTemplate) gardenProgressBarTemplate->gameObject()->SetActive(false);
    if (Level::current) Level::current->gameObject()->SetActive(false);
    if (brewlingElementTemplate) brewlingElementTemplate->gameObject()->SetActive(false);

    for (auto& card : brewlingElements)
        if (card) engine::DestroyImmediate(card->gameObject());
    brewlingElements.clear();
    stripBrewlings = UnplacedBrewlings();
    FillStrip(true);

    if (increaseWorkerSpeedBtn)
        increaseWorkerSpeedBtn->gameObject()->SetActive(LevelAssets::CurrentFunnel().increaseWorkSpeedRV);
    if (auto garden = GardenController::Current(); garden && !workSpeedSubscribed) {
        Ref<UI_Garden> self(this);
        workSpeedHandle = garden->onUpdatedWorkSpeed.AddListener([self](bool on) {
            if (self) self->UpdatedWorkerSpeed(on);
        });
        workSpeedSubscribed = true;
    }
    UpdatedWorkerSpeed(GardenController::increasedWorkSpeed());
    ToggleScrollRect();

    if (ManaCrystalCollectPfx)
        if (auto shown = ManaCrystalCollectPfx->gameObject()->GetComponentInChildren<TextDataDisplayer>(true))
            shown->ForceUpdate();
    ToggleBeastiaryNewTag();

    auto garden = GardenController::Current();
    const bool gemsLeft = garden && !garden->uncollectedGems.empty();
    if (newWorldButton) newWorldButton->SetActive(!gemsLeft && !IsBarHidden());
}

void UI_Garden::OnDisable() {
    if (workSpeedSubscribed)
        if (auto garden = GardenController::Current()) garden->onUpdatedWorkSpeed.RemoveListener(workSpeedHandle);
    workSpeedSubscribed = false;
    UI_Panel::OnDisable();
}

void UI_Garden::Update() {
    SetBackButtonCTA(!targetArrows || targetArrows->targetArrows.empty());
    if (increaseWorkerSpeedBtn) {
        const bool boosted = GardenController::increasedWorkSpeed();
        increaseWorkerSpeedBtn->SetInteractable(!boosted &&
                                                engine::Publisher::Get().IsRewardedVideoReady("2xWorkSpeed_RV") &&
                                                engine::Network::internetReachable());
        if (boosted) UpdatedWorkerSpeed(true);
    }
    if (newWorldButton)
        if (auto button = newWorldButton->GetComponent<engine::Button>()) button->SetInteractable(true);
}

Ref<BrewlingElement> UI_Garden::AddBrewlingElement(const PlayerData::SavedBrewling& savedBrewling) {
    ShowDragHint();
    return MakeCard(savedBrewling);
}

void UI_Garden::ShowDragHint() {
    if (!IsBarHidden())
        if (auto garden = GardenController::Current(); garden && garden->showDragBrewlingInTutorial)
            if (auto t = UI_Tutorial::Find()) t->ShowTutorial(UI_Tutorial::TutorialID::garden);
}

Ref<BrewlingElement> UI_Garden::MakeCard(const PlayerData::SavedBrewling& savedBrewling) {
    if (!brewlingElementTemplate) return {};
    auto tmpl = brewlingElementTemplate->gameObject();
    auto copy = engine::Instantiate(*tmpl, tmpl->transform()->parent());
    auto card = copy ? copy->GetComponent<BrewlingElement>() : Ref<BrewlingElement>{};
    if (!card) return {};
    brewlingElements.push_back(card);
    copy->SetActive(true);
    card->Setup(savedBrewling);
    return card;
}

int UI_Garden::CardCapacity() const {
    auto* content = scrollGroup ? engine::RectTransform::Of(scrollGroup->transform().Get()) : nullptr;
    auto* card = brewlingElementTemplate ? engine::RectTransform::Of(brewlingElementTemplate->transform().Get()) : nullptr;
    constexpr int unbounded = std::numeric_limits<int>::max();
    if (!content || !card) return unbounded;
    const float pitch = card->rect().width * std::abs(card->localScale().x) + scrollGroup->spacing;
    const float room = content->rect().width - scrollGroup->padding.left;
    if (!(pitch > 0.0f) || !(room > 0.0f)) return unbounded;
    return static_cast<int>(std::ceil(room / pitch)) + 1;
}

std::vector<Ref<BrewlingElement>> UI_Garden::FillStrip(bool withHint) {
    const std::size_t shown = std::min(stripBrewlings.size(), static_cast<std::size_t>(CardCapacity()));
    auto shownAt = [&](int id) -> std::ptrdiff_t {
        for (std::size_t i = 0; i < shown; ++i)
            if (stripBrewlings[i].brewlingId == id) return static_cast<std::ptrdiff_t>(i);
        return -1;
    };
    // Cards past the strip's width go (a card flying out stays until it is gone).
    std::erase_if(brewlingElements, [&](const Ref<BrewlingElement>& c) {
        if (!c) return true;
        if (c->disabled || shownAt(c->savedBrewling.brewlingId) >= 0) return false;
        engine::DestroyImmediate(c->gameObject());
        return true;
    });
    std::vector<Ref<BrewlingElement>> made;
    for (std::size_t i = 0; i < shown; ++i) {
        const int id = stripBrewlings[i].brewlingId;
        const bool carded = std::any_of(brewlingElements.begin(), brewlingElements.end(),
                                        [id](const Ref<BrewlingElement>& c) { return c && c->savedBrewling.brewlingId == id; });
        if (carded) continue;
        if (auto card = MakeCard(stripBrewlings[i])) made.push_back(card);
    }
    std::stable_sort(brewlingElements.begin(), brewlingElements.end(),
                     [&](const Ref<BrewlingElement>& a, const Ref<BrewlingElement>& b) {
                         const auto ia = a ? shownAt(a->savedBrewling.brewlingId) : -1;
                         const auto ib = b ? shownAt(b->savedBrewling.brewlingId) : -1;
                         return (ia < 0 ? PTRDIFF_MAX : ia) < (ib < 0 ? PTRDIFF_MAX : ib);
                     });
    for (auto& c : brewlingElements)
        if (c) c->transform()->SetAsLastSibling();
    if (withHint && !made.empty()) ShowDragHint();
    return made;
}

void UI_Garden::AddMissingBrewlings() {
    auto candidates = UnplacedBrewlings();
    std::erase_if(candidates, [&](const PlayerData::SavedBrewling& s) {
        return std::any_of(stripBrewlings.begin(), stripBrewlings.end(),
                           [&](const PlayerData::SavedBrewling& c) { return c.brewlingId == s.brewlingId; });
    });
    std::vector<int> newIds;
    for (const auto& c : candidates) newIds.push_back(c.brewlingId);
    stripBrewlings.insert(stripBrewlings.end(), candidates.begin(), candidates.end());
    // The strip shows cards by id.
    std::stable_sort(stripBrewlings.begin(), stripBrewlings.end(),
                     [](const PlayerData::SavedBrewling& a, const PlayerData::SavedBrewling& b) {
                         return a.brewlingId < b.brewlingId;
                     });
    std::vector<Ref<BrewlingElement>> added;
    for (auto& card : FillStrip(true)) {
        if (std::find(newIds.begin(), newIds.end(), card->savedBrewling.brewlingId) == newIds.end()) continue;
        card->disabled = true;
        card->transform()->SetLocalScale(engine::Vector3(0.0f));
        added.push_back(card);
    }
    Ref<UI_Garden> self(this);
    RoutineHelper::Lerp(
        0.2f,
        [self, added](float t) {
            const float s = std::clamp(t, 0.0f, 1.0f);
            for (auto& c : added)
                if (c) c->transform()->SetLocalScale(engine::Vector3(s));
            if (self) self->UpdateLayoutGroup();
        },
        [added] {
            for (auto& c : added)
                if (c) c->disabled = false;
        });
    ToggleScrollRect();
}

void UI_Garden::RemoveElement(BrewlingElement& brewlingElement) {
    const int id = brewlingElement.savedBrewling.brewlingId;
    for (auto& saved : PlayerData::GetSavedBrewlings().brewlings)
        if (saved.brewlingId == id) saved.hideNewTag = true;
    std::erase_if(stripBrewlings, [id](const PlayerData::SavedBrewling& s) { return s.brewlingId == id; });
    std::erase_if(brewlingElements, [&](const Ref<BrewlingElement>& c) { return !c || c.Get() == &brewlingElement; });
    EditorActions::DestroyImmidiate(brewlingElement.gameObject());
    // The next Brewling moves into the room the card left.
    FillStrip(false);
    ToggleScrollRect();
}

void UI_Garden::UpdatedWorkerSpeed(bool) {
    const bool boosted = GardenController::increasedWorkSpeed();
    if (increaseWorkerSpeedBtn) increaseWorkerSpeedBtn->SetInteractable(!boosted);
    if (!increaseWorkerSpeedBtnTxt) return;
    if (!boosted) {
        increaseWorkerSpeedBtnTxt->SetText("SPEED UP");
        return;
    }
    auto garden = GardenController::Current();
    const auto end = garden ? garden->grid.increaseWorkSpeedTime : engine::DateTime::Now();
    increaseWorkerSpeedBtnTxt->SetText(RemainingTimeText(end - engine::DateTime::Now()));
}

void UI_Garden::ToggleScrollRect() {
    if (scrollRect) scrollRect->gameObject()->SetActive(!IsBarHidden() && !stripBrewlings.empty());
}

void UI_Garden::SetCardStripActive(bool active) {
    if (scrollRect) scrollRect->gameObject()->SetActive(active);
}

void UI_Garden::UpdateLayoutGroup() {
    if (!scrollRect || !scrollRect->gameObject()->activeInHierarchy() || !scrollGroup) return;
    if (auto* rt = engine::RectTransform::Of(scrollGroup->transform().Get()))
        engine::LayoutRebuilder::ForceRebuildLayoutImmediate(rt);
}

void UI_Garden::SetBackButtonCTA(bool state) {
    if (backButton) backButton->SetBool("NoTasks", state);
}

void UI_Garden::ToggleBeastiaryNewTag() {
    if (beastiaryNewTag) beastiaryNewTag->SetActive(ShouldShowBeastiaryNew());
}

bool UI_Garden::ShouldShowBeastiaryNew() { return UI_Main::ShouldShowBeastiaryNew(); }

void UI_Garden::ClickedIncreaseWorkerSpeed() { GardenController::WatchRVIncreaseWorkSpeedRV(nullptr); }

void UI_Garden::ClickedToggleWorld() {
    UI_FadeToBlack::Fade(
        [] {
            if (!PlayerData::HasUsedPortal())
                if (auto garden = GardenController::Current()) garden->RecallAllBrewlings();
            PlayerData::SetHasUsedPortal(true);
            GardenController::ReloadWorld(PlayerData::WorldIdx() == 1 ? 0 : 1);
        },
        nullptr);
}

void UI_Garden::ClickedBackToMain() {
    Ref<UI_Garden> self(this);
    UI_FadeToBlack::Fade(
        [self] {
            if (auto t = UI_Tutorial::Find()) t->HideTutorials();
            if (!self) return;
            self->Close([] { ShowMainPanel(); });
        },
        nullptr);
}

void UI_Garden::ShowMainPanel() {
    if (auto garden = GardenController::Find()) garden->LeaveGarden();
    else CameraPositions::ForcePosition(CameraPositions::CameraPosition::Start);
    CanvasController::Open(CanvasController::Panels::Main);
    if (Level::current) Level::current->gameObject()->SetActive(true);
}

void UI_Garden::ClickedBeastiary() { CanvasController::Open(CanvasController::Popups::Beastiary); }

Ref<GardenProgressBar> UI_Garden::AddProgressBar() {
    auto p = panel();
    if (!p || !p->gardenProgressBarTemplate) return {};
    auto tmpl = p->gardenProgressBarTemplate->gameObject();
    auto copy = engine::Instantiate(*tmpl, tmpl->transform()->parent());
    auto bar = copy ? copy->GetComponent<GardenProgressBar>() : Ref<GardenProgressBar>{};
    if (!bar) return {};
    p->progressBars.push_back(bar);
    copy->SetActive(true);
    return bar;
}

void UI_Garden::RemoveProgressBar(const Ref<GardenProgressBar>& progressBar) {
    if (auto p = cached)
        std::erase_if(p->progressBars, [&](const Ref<GardenProgressBar>& b) { return !b || b == progressBar; });
    if (progressBar) EditorActions::DestroyImmidiate(progressBar->gameObject());
}

bool UI_Garden::HasBuriedTreasure() const {
    auto garden = GardenController::Current();
    if (!garden) return false;
    for (int x = 0; x < garden->grid.width; ++x)
        for (int y = 0; y < garden->grid.height; ++y)
            if (auto poi = garden->GetGardenPOI(x, y); poi && poi->baseData().cellType == GardenGrid::CellType::BuriedTreasure)
                return true;
    return false;
}
