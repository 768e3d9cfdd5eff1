/*
 * Drives the garden's panel: the strip of cards for Brewlings not yet placed, the speed-up button,
 * the portal to the other world, the way back to the main panel and the progress bars.
 * stripBrewlings lists everything the strip offers, while brewlingElements holds only the cards
 * built so far; FillStrip brings the second in line with the first and with the scroll position.
 * After each change to stripBrewlings, StripChanged has to run before the next FillStrip. The
 * static functions reach the panel through cached. Listeners added in OnEnable are taken off in
 * OnDisable, and Update keeps cards and buttons current.
 */
#include "screens/UI_Garden.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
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
#include "screens/DebugMenuBase.h"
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

// The world is searched only while cached is empty. The result can still be empty, so callers
// check it before use.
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

// Works out which part of the screen shows the garden: a screen rectangle plus a list of covered
// areas inside it. With no active panel, the whole screen is returned with nothing covered.
UI_Garden::FreeView UI_Garden::FreeViewOfTheGarden() {
    FreeView view;
    view.screen = engine::Rect(0.0f, 0.0f, static_cast<float>(engine::Screen::width()),
                               static_cast<float>(engine::Screen::height()));
    auto p = panel();
    if (!p || !p->gameObject()->activeInHierarchy()) return view;
    // What is pinned to the top or the bottom edge and draws something.
    float bottom = view.screen.height;
    // Without a panel at the lower edge, bottom keeps its starting value, the full height, and
    // would leave a view of no height; this flag keeps it from being used then.
    bool pinnedBelow = false;
    auto t = p->transform();
    for (int i = 0; i < t->childCount(); ++i) {
        engine::GameObject* child = t->GetChildPtr(i)->owner();
        // Only direct children are looked at, and one without a Graphic of its own is taken to
        // cover nothing.
        if (!child->activeInHierarchy() || !child->GetComponent<engine::Graphic>()) continue;
        auto rt = child->GetComponent<engine::RectTransform>();
        if (!rt) continue;
        // Anchors run from 0 at the bottom to 1 at the top. An element stretched over the full
        // height has 0 and 1, matches neither test and is not counted as covering.
        const bool top = rt->anchorMin().y >= 1.0f, below = rt->anchorMax().y <= 0.0f;
        if (!top && !below) continue;
        const engine::Rect r = engine::RectTransformUtility::ScreenRect(rt.Get(), nullptr);
        view.covered.push_back(r);
        // Keeps the lowest edge of all panels pinned below. On a screen 1920 high with such panels
        // starting at 150 and 180, the view runs from 150 to 1920.
        if (below) bottom = std::min(bottom, r.yMin()), pinnedBelow = true;
    }
    // A hint shown over the garden is there to be read: the garden's panels keep off it.
    if (auto hints = CanvasController::GetOverlay<UI_Tutorial>())
        for (const auto& hint : hints->tutorials)
            if (hint.tutorial && hint.tutorial->activeInHierarchy())
                if (auto rt = hint.tutorial->GetComponent<engine::RectTransform>())
                    view.covered.push_back(engine::RectTransformUtility::ScreenRect(rt.Get(), nullptr));
    // The developer's menu (debug builds, the developer option) lies over the garden and takes its presses.
    const auto menu = DebugMenuBase::PressedScreenBoxes();
    view.covered.insert(view.covered.end(), menu.begin(), menu.end());
    // Below the lowest of them the banner stands.
    if (pinnedBelow) view.screen = engine::Rect::MinMaxRect(0.0f, bottom, view.screen.width, view.screen.height);
    return view;
}

// The rectangle has to lie wholly inside the screen part, where touching its edge is allowed, and
// must overlap no covered area. With a view starting at 150, one that begins at 140 is refused.
bool UI_Garden::FreeView::Shows(const engine::Rect& r) const {
    if (r.xMin() < screen.xMin() || r.yMin() < screen.yMin() || r.xMax() > screen.xMax() || r.yMax() > screen.yMax())
        return false;
    return std::none_of(covered.begin(), covered.end(), [&](const engine::Rect& c) { return c.Overlaps(r); });
}

void UI_Garden::Awake() {
    UI_Panel::Awake();
    // The first panel to arrive is kept; a second instance does not replace it while it is there.
    if (!cached) cached = Ref<UI_Garden>(this);
    // Buttons of the scene template call these by name.
    RegisterMessage("ClickedIncreaseWorkerSpeed", std::function<void()>([this] { ClickedIncreaseWorkerSpeed(); }));
    RegisterMessage("ClickedToggleWorld", std::function<void()>([this] { ClickedToggleWorld(); }));
    RegisterMessage("ClickedBackToMain", std::function<void()>([this] { ClickedBackToMain(); }));
    RegisterMessage("ClickedBeastiary", std::function<void()>([this] { ClickedBeastiary(); }));
}

void UI_Garden::OnDestroy() {
    // Only the cached instance clears the entry, so destroying another one leaves the static
    // functions working.
    if (cached.Get() == this) cached = {};
}

// True only in the world with index 1 while no merged Brewling exists. It hides the card strip,
// the drag hint and the portal button alike.
bool UI_Garden::IsBarHidden() { return PlayerData::WorldIdx() == 1 && !PlayerData::HasMergedBrewling(); }

std::vector<int> UI_Garden::OtherWorldBrewlingIds() {
    // Picks the save of the world the player is not in: index 1 reads the first grid, any other
    // index reads the second.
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

// Takes all saved Brewlings and removes those standing in either world. With 1, 2, 3 and 4 saved,
// 2 in this garden and 4 in the other, 1 and 3 remain. This world is read from the live garden,
// the other from its saved text.
std::vector<PlayerData::SavedBrewling> UI_Garden::UnplacedBrewlings() const {
    // This is a copy, so the erasing below does not touch the player's saved list.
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
    // The level is switched off while the garden is open; ShowMainPanel switches it on again.
    if (Level::current) Level::current->gameObject()->SetActive(false);
    if (brewlingElementTemplate) brewlingElementTemplate->gameObject()->SetActive(false);

    // Cards from an earlier opening are dropped and the list is built anew, since placements may
    // have changed in the meantime.
    for (auto& card : brewlingElements) ReleaseCard(card);
    brewlingElements.clear();
    stripBrewlings = UnplacedBrewlings();
    StripChanged();
    // The strip opens at its first card.
    if (auto* content = StripContent()) content->SetAnchoredPosition({0.0f, content->anchoredPosition().y});
    if (scrollRect) scrollRect->StopMovement();
    // Subscribes once per scroll view. If the lookup above found a different one, the listener is
    // taken off the old view first, so one panel never listens to two.
    if (scrollRect && scrollSubscribed != scrollRect) {
        if (scrollSubscribed) scrollSubscribed->onValueChanged.RemoveListener(scrollHandle);
        Ref<UI_Garden> self(this);
        scrollHandle = scrollRect->onValueChanged.AddListener([self](engine::Vector2) {
            if (self) self->FillStrip(false);
        });
        scrollSubscribed = scrollRect;
    }
    // Passing true gives every card built here its portrait at once and allows the drag hint.
    FillStrip(true);

    if (increaseWorkerSpeedBtn)
        increaseWorkerSpeedBtn->gameObject()->SetActive(LevelAssets::CurrentFunnel().increaseWorkSpeedRV);
    // Without a garden nothing is subscribed and the flag stays false, so a later opening tries
    // again.
    if (auto garden = GardenController::Current(); garden && !workSpeedSubscribed) {
        Ref<UI_Garden> self(this);
        workSpeedHandle = garden->onUpdatedWorkSpeed.AddListener([self](bool on) {
            if (self) self->UpdatedWorkerSpeed(on);
        });
        workSpeedSubscribed = true;
    }
    // The listener reports only changes from now on, so the present state is applied by hand.
    UpdatedWorkerSpeed(GardenController::increasedWorkSpeed());
    ToggleScrollRect();

    if (ManaCrystalCollectPfx)
        if (auto shown = ManaCrystalCollectPfx->gameObject()->GetComponentInChildren<TextDataDisplayer>(true))
            shown->ForceUpdate();
    ToggleBeastiaryNewTag();

    auto garden = GardenController::Current();
    // The portal button is held back while this garden still has uncollected gems; with no garden,
    // none count as left.
    const bool gemsLeft = garden && !garden->uncollectedGems.empty();
    if (newWorldButton) newWorldButton->SetActive(!gemsLeft && !IsBarHidden());
}

void UI_Garden::OnDisable() {
    if (scrollSubscribed) scrollSubscribed->onValueChanged.RemoveListener(scrollHandle);
    scrollSubscribed = {};
    // If the garden is already gone there is no listener list to clean, but the flag is still
    // cleared so the next opening subscribes again.
    if (workSpeedSubscribed)
        if (auto garden = GardenController::Current()) garden->onUpdatedWorkSpeed.RemoveListener(workSpeedHandle);
    workSpeedSubscribed = false;
    UI_Panel::OnDisable();
}

void UI_Garden::Update() {
    // Whatever moved the strip or changed the cards, the places in view have theirs.
    if (scrollRect && scrollRect->gameObject()->activeInHierarchy()) FillStrip(false);
    // With no arrows object, or an empty list in it, the back button is told that no tasks remain.
    SetBackButtonCTA(!targetArrows || targetArrows->targetArrows.empty());
    if (increaseWorkerSpeedBtn) {
        const bool boosted = GardenController::increasedWorkSpeed();
        // Asked each frame, because readiness of the video and the connection can change. This
        // also narrows what UpdatedWorkerSpeed sets, as that looks at the boost alone.
        increaseWorkerSpeedBtn->SetInteractable(!boosted &&
                                                engine::Publisher::Get().IsRewardedVideoReady("2xWorkSpeed_RV") &&
                                                engine::Network::internetReachable());
        // Called each frame of a boost to redraw the remaining time on the button.
        if (boosted) UpdatedWorkerSpeed(true);
        const bool offered = increaseWorkerSpeedBtn->gameObject()->activeInHierarchy() &&
                             increaseWorkerSpeedBtn->interactable();
        // Reports to the watch whether the offer can be pressed right now, so that
        // ClickedIncreaseWorkerSpeed can turn down a press on an offer that has only just
        // appeared.
        speedUpWatch.See(SpeedUpOffer(), offered, engine::Time::time());
    }
    if (newWorldButton)
        if (auto button = newWorldButton->GetComponent<engine::Button>()) button->SetInteractable(true);
}

Ref<BrewlingElement> UI_Garden::AddBrewlingElement(const PlayerData::SavedBrewling& savedBrewling) {
    ShowDragHint();
    return MakeCard(savedBrewling, true);
}

void UI_Garden::ShowDragHint() {
    // A hint about dragging makes sense only when the strip is allowed and already holds a card.
    if (IsBarHidden() || brewlingElements.empty()) return;
    auto garden = GardenController::Current();
    // A player who has dragged a Brewling in knows the way: one works in this
    // garden, or the portal was used (its first trip calls every Brewling back
    // to the strip, long after the first was dragged in to mine its gems).
    if (!garden || !garden->showDragBrewlingInTutorial || !garden->brewlings.empty() || PlayerData::HasUsedPortal())
        return;
    if (auto t = UI_Tutorial::Find()) t->ShowTutorial(UI_Tutorial::TutorialID::garden);
}

Ref<BrewlingElement> UI_Garden::MakeCard(const PlayerData::SavedBrewling& savedBrewling, bool withPortrait) {
    auto card = NewCard(savedBrewling, withPortrait);
    if (card) brewlingElements.push_back(card);
    return card;
}

// Builds a card but does not list it: MakeCard adds it to brewlingElements itself, while FillStrip
// hands that list to the strip. Returns an empty reference if the template is missing or the copy
// has no BrewlingElement.
Ref<BrewlingElement> UI_Garden::NewCard(const PlayerData::SavedBrewling& savedBrewling, bool withPortrait) {
    if (!brewlingElementTemplate) return {};
    auto tmpl = brewlingElementTemplate->gameObject();
    auto copy = engine::Instantiate(*tmpl, tmpl->transform()->parent());
    auto card = copy ? copy->GetComponent<BrewlingElement>() : Ref<BrewlingElement>{};
    if (!card) return {};
    copy->SetActive(true);
    if (withPortrait) card->Setup(savedBrewling);
    else card->SetupWithoutPortrait(savedBrewling);
    return card;
}

// The card is deactivated before it is destroyed, so it is out of sight and out of the layout
// however soon the destruction takes effect. An empty reference is ignored.
void UI_Garden::ReleaseCard(const Ref<BrewlingElement>& card) {
    if (!card) return;
    card->gameObject()->SetActive(false);
    engine::Destroy(card->gameObject());
}

engine::RectTransform* UI_Garden::StripContent() const {
    return scrollGroup ? engine::RectTransform::Of(scrollGroup->transform().Get()) : nullptr;
}

int UI_Garden::StripIndexOf(int brewlingId) const {
    // The map from id to place is rebuilt on the first lookup after a change, not on each one. If
    // an id occurs twice, the first place counts; an unknown id gives -1.
    if (stripIndexStale) {
        stripIndex.clear();
        for (std::size_t i = 0; i < stripBrewlings.size(); ++i)
            stripIndex.emplace(stripBrewlings[i].brewlingId, static_cast<int>(i));
        stripIndexStale = false;
    }
    const auto it = stripIndex.find(brewlingId);
    return it == stripIndex.end() ? -1 : it->second;
}

// Distance from the start of one card to the next. A card 200 wide at scale 0.8 with a spacing of
// 10 gives 170; the absolute value keeps a mirrored card's width positive. Without a template it
// is 0.
float UI_Garden::CardPitch() const {
    auto* card = brewlingElementTemplate ? engine::RectTransform::Of(brewlingElementTemplate->transform().Get()) : nullptr;
    const float spacing = scrollGroup ? scrollGroup->spacing : 0.0f;
    return card ? card->rect().width * std::abs(card->localScale().x) + spacing : 0.0f;
}

// Builds and releases cards so that the places around the view are filled, and returns those newly
// made. It runs from Update as well as from the scroll listener, so repeated calls within one
// frame have to be harmless.
std::vector<Ref<BrewlingElement>> UI_Garden::FillStrip(bool withHint) {
    strip.view = scrollRect;
    strip.layout = scrollGroup;
    strip.pitch = CardPitch();
    strip.ahead = kCardsAhead;
    strip.kept = kCardsKept;
    // The hooks are set up once. They look into stripBrewlings at the moment they are called, so a
    // changed list needs no new hooks.
    if (!stripHooks.placeOf) {
        stripHooks.placeOf = [this](const BrewlingElement& c) { return StripIndexOf(c.savedBrewling.brewlingId); };
        // Cards are made without a portrait here; the loops further down hand those out within the
        // frame's limit.
        stripHooks.make = [this](int at) { return NewCard(stripBrewlings[static_cast<std::size_t>(at)], false); };
        stripHooks.release = [](const Ref<BrewlingElement>& c) { ReleaseCard(c); };
        // One flying out or growing in stays until it is done.
        stripHooks.held = [](const BrewlingElement& c) { return c.disabled; };
    }
    bool changed = false;
    auto made = strip.Fill(brewlingElements, static_cast<int>(stripBrewlings.size()), stripHooks, &changed);
    const auto window = strip.lastWindow;
    // Before the strip has been laid out there is no range in view to go by, so all new cards get
    // their portraits straight away.
    if (!window.laidOut) {
        if (withHint && !made.empty()) ShowDragHint();
        for (auto& c : made) c->ShowPortrait();
        return made;
    }
    if (changed) UpdateLayoutGroup();

    // Loading a portrait is most of a card's cost: while the strip scrolls,
    // kPortraitsPerFrame a frame, those in view first; the cards an opening
    // or a return shows get theirs at once.
    if (engine::Time::frameCount() != portraitFrame) portraitFrame = engine::Time::frameCount(), portraitsThisFrame = 0;
    // The first pass serves only cards between firstInView and lastInView, the second takes
    // whatever is left. The count is shared by all calls in the same frame, so scrolling and
    // Update together stay within the limit.
    for (int pass = 0; pass < 2; ++pass)
        for (auto& c : brewlingElements) {
            if (!c || c->showsPortrait()) continue;
            const int at = StripIndexOf(c->savedBrewling.brewlingId);
            if (pass == 0 && (at < window.firstInView || at > window.lastInView)) continue;
            // Leaves only the inner loop; the second pass then stops at its first card without a
            // portrait. An opening or a return, called with true, skips the limit.
            if (!withHint && portraitsThisFrame >= kPortraitsPerFrame) break;
            c->ShowPortrait();
            ++portraitsThisFrame;
        }
    if (withHint && !made.empty()) ShowDragHint();
    return made;
}

// Brings Brewlings that are neither placed nor on the strip back onto it and lets their cards grow
// in. Existing entries are kept, so cards already shown are not rebuilt for it.
void UI_Garden::AddMissingBrewlings() {
    auto candidates = UnplacedBrewlings();
    std::erase_if(candidates, [&](const PlayerData::SavedBrewling& s) {
        return std::any_of(stripBrewlings.begin(), stripBrewlings.end(),
                           [&](const PlayerData::SavedBrewling& c) { return c.brewlingId == s.brewlingId; });
    });
    // The ids are noted because FillStrip may also build cards for older entries that moved into
    // range; those must not play the growing animation.
    std::vector<int> newIds;
    for (const auto& c : candidates) newIds.push_back(c.brewlingId);
    stripBrewlings.insert(stripBrewlings.end(), candidates.begin(), candidates.end());
    // The strip shows cards by id.
    std::stable_sort(stripBrewlings.begin(), stripBrewlings.end(),
                     [](const PlayerData::SavedBrewling& a, const PlayerData::SavedBrewling& b) {
                         return a.brewlingId < b.brewlingId;
                     });
    StripChanged();
    std::vector<Ref<BrewlingElement>> added;
    for (auto& card : FillStrip(true)) {
        if (std::find(newIds.begin(), newIds.end(), card->savedBrewling.brewlingId) == newIds.end()) continue;
        // Marks the card as held, so the strip does not release it while it is still growing.
        card->disabled = true;
        card->transform()->SetLocalScale(engine::Vector3(0.0f));
        added.push_back(card);
    }
    Ref<UI_Garden> self(this);
    // Over 0.2 seconds the scale follows t, so halfway through a card has half its size. The
    // layout is refreshed after each step, and at the end the cards are freed from their hold even
    // if the panel is gone.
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
    // The strip may have been empty and hidden until now, so its visibility is decided again.
    ToggleScrollRect();
}

// Takes a card off the strip for good, in data and on screen. The id is copied first, as it is
// still needed while the lists are being edited.
void UI_Garden::RemoveElement(BrewlingElement& brewlingElement) {
    const int id = brewlingElement.savedBrewling.brewlingId;
    // Walks the saved entries by reference, so the mark stays in the player's data and not in a
    // copy.
    for (auto& saved : PlayerData::GetSavedBrewlings().brewlings)
        if (saved.brewlingId == id) saved.hideNewTag = true;
    std::erase_if(stripBrewlings, [id](const PlayerData::SavedBrewling& s) { return s.brewlingId == id; });
    StripChanged();
    // The card leaves the list before it is released and before the strip is refilled, so
    // FillStrip does not count it as present. Dead references are dropped along the way.
    std::erase_if(brewlingElements, [&](const Ref<BrewlingElement>& c) { return !c || c.Get() == &brewlingElement; });
    ReleaseCard(Ref<BrewlingElement>(&brewlingElement));
    // The next Brewling moves into the room the card left.
    FillStrip(false);
    ToggleScrollRect();
}

// The argument is ignored and the controller asked instead, so the listener, OnEnable and Update
// all show the same state.
void UI_Garden::UpdatedWorkerSpeed(bool) {
    const bool boosted = GardenController::increasedWorkSpeed();
    if (increaseWorkerSpeedBtn) increaseWorkerSpeedBtn->SetInteractable(!boosted);
    if (!increaseWorkerSpeedBtnTxt) return;
    if (!boosted) {
        increaseWorkerSpeedBtnTxt->SetText("SPEED UP");
        return;
    }
    auto garden = GardenController::Current();
    // If the garden is missing, the end is set to the present moment, which leaves practically no
    // time remaining.
    const auto end = garden ? garden->grid.increaseWorkSpeedTime : engine::DateTime::Now();
    increaseWorkerSpeedBtnTxt->SetText(RemainingTimeText(end - engine::DateTime::Now()));
}

void UI_Garden::ToggleScrollRect() {
    if (scrollRect) scrollRect->gameObject()->SetActive(!IsBarHidden() && !stripBrewlings.empty());
}

// Sets the visibility directly, without the checks of ToggleScrollRect; the next call to that one
// decides it again.
void UI_Garden::SetCardStripActive(bool active) {
    if (scrollRect) scrollRect->gameObject()->SetActive(active);
}

void UI_Garden::UpdateLayoutGroup() {
    // A hidden strip is not rebuilt.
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

// Update and the click handler both describe the offer through this function, so the watch is
// asked about the same thing it was shown. During a boost, or without the button, the offer stays
// empty.
TapOffer UI_Garden::SpeedUpOffer() const {
    TapOffer offer;
    if (!increaseWorkerSpeedBtn || GardenController::increasedWorkSpeed()) return offer;
    offer.action = TapOffer::Action::SpeedUp;
    offer.video = true;
    offer.panel = increaseWorkerSpeedBtn->gameObject();
    return offer;
}

void UI_Garden::ClickedIncreaseWorkerSpeed() {
    // A SPEED UP that came up only a moment ago (the countdown under the
    // finger just ran out) is not bought by that finger.
    if (!speedUpWatch.Stamped(SpeedUpOffer()).Read(engine::Time::time())) return;
    GardenController::WatchRVIncreaseWorkSpeedRV(nullptr);
}

void UI_Garden::ClickedToggleWorld() {
    UI_FadeToBlack::Fade(
        [] {
            // Has to be tested before the flag is set below, or the first trip would no longer be
            // recognised and no Brewling called back.
            if (!PlayerData::HasUsedPortal())
                if (auto garden = GardenController::Current()) garden->RecallAllBrewlings();
            PlayerData::SetHasUsedPortal(true);
            // Switches between two worlds: from index 1 to 0, and from any other index to 1.
            GardenController::ReloadWorld(PlayerData::WorldIdx() == 1 ? 0 : 1);
        },
        nullptr);
}

void UI_Garden::ClickedBackToMain() {
    Ref<UI_Garden> self(this);
    UI_FadeToBlack::Fade(
        [self] {
            // Hints are hidden before the check on the panel, so they go away even if the panel no
            // longer exists.
            if (auto t = UI_Tutorial::Find()) t->HideTutorials();
            if (!self) return;
            // The main panel opens only from the callback of Close. ShowMainPanel is given nothing
            // from this panel, so it does not depend on it still being there.
            self->Close([] { ShowMainPanel(); });
        },
        nullptr);
}

void UI_Garden::ShowMainPanel() {
    // A garden controller, if found, is told to leave; otherwise the camera is put at the start
    // position directly.
    if (auto garden = GardenController::Find()) garden->LeaveGarden();
    else CameraPositions::ForcePosition(CameraPositions::CameraPosition::Start);
    CanvasController::Open(CanvasController::Panels::Main);
    if (Level::current) Level::current->gameObject()->SetActive(true);
}

void UI_Garden::ClickedBeastiary() { CanvasController::Open(CanvasController::Popups::Beastiary); }

// Copies the template next to itself, records the copy on the panel and switches it on. The
// reference is empty if there is no panel or template, or if the copy lacks the component.
// RemoveProgressBar is the counterpart.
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
    // Reads cached directly, so removing a bar never sets off a search for the panel. The bar
    // itself is destroyed even when no panel is known.
    if (auto p = cached)
        std::erase_if(p->progressBars, [&](const Ref<GardenProgressBar>& b) { return !b || b == progressBar; });
    if (progressBar) EditorActions::DestroyImmidiate(progressBar->gameObject());
}

bool UI_Garden::HasBuriedTreasure() const {
    auto garden = GardenController::Current();
    if (!garden) return false;
    // Goes through the grid cell by cell and stops at the first match. Cells without a point of
    // interest are passed over, and no garden means no treasure.
    for (int x = 0; x < garden->grid.width; ++x)
        for (int y = 0; y < garden->grid.height; ++y)
            if (auto poi = garden->GetGardenPOI(x, y); poi && poi->baseData().cellType == GardenGrid::CellType::BuriedTreasure)
                return true;
    return false;
}
