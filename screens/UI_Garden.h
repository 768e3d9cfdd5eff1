#pragma once
// The garden screen, shown while a garden world is open: the Brewling card
// bar (a card for every saved Brewling that is in neither garden world), the
// work-speed video button with its countdown, the buttons to the other world,
// back to the main screen and to the Beastiary, the rock and wood counter, the
// crystal counter and the sites' progress bars and off-screen pointers.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/math/Geometry.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RecyclingList.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "framework/PlayerData.h"
#include "framework/TapOffer.h"
#include "screens/UI_ElementBase.h"

class BrewlingElement;
class GardenProgressBar;
class GardenTargetArrows;
class UI_ManacrystalCollected;

class UI_Garden : public UI_Panel {
public:
    engine::Ref<engine::HorizontalLayoutGroup> scrollGroup;
    engine::Ref<GardenProgressBar> gardenProgressBarTemplate;
    engine::Ref<GardenTargetArrows> targetArrows;
    engine::Ref<BrewlingElement> brewlingElementTemplate;
    std::vector<engine::Ref<BrewlingElement>> brewlingElements;
    engine::Ref<engine::ScrollRect> scrollRect;
    engine::Ref<engine::Animator> backButton;
    engine::Ref<UI_ManacrystalCollected> ManaCrystalCollectPfx;
    engine::Ref<engine::Button> increaseWorkerSpeedBtn;
    engine::Ref<engine::Text> increaseWorkerSpeedBtnTxt;
    engine::Ref<engine::GameObject> beastiaryNewTag;
    engine::Ref<engine::GameObject> newWorldButton;
    std::vector<engine::Ref<GardenProgressBar>> progressBars;

    // The garden panel of the scene, also while it is hidden; none without one.
    // Never makes a screen controller where the scene has none.
    static engine::Ref<UI_Garden> panel();
    // The panel's crystal counter, or none.
    static engine::Ref<UI_ManacrystalCollected> CrystalCounter();
    // The part of the screen where the garden's own panels can be read and
    // pressed (pixels, y up): the screen above the banner, less the counters,
    // buttons and bar pinned to its top and bottom edges, the hint shown
    // over the garden and the developer's menu where it is built; the whole
    // screen while the panel is not shown.
    struct FreeView {
        engine::Rect screen;
        std::vector<engine::Rect> covered;
        bool Shows(const engine::Rect& onScreen) const;
    };
    static FreeView FreeViewOfTheGarden();

    void VisitFields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

    engine::Ref<BrewlingElement> AddBrewlingElement(const PlayerData::SavedBrewling& savedBrewling);
    void AddMissingBrewlings();
    void RemoveElement(BrewlingElement& brewlingElement);
    void UpdatedWorkerSpeed(bool increasedWorkSpeed);
    void ToggleScrollRect();
    // Shows or hides the card strip whatever it holds (the camera's portrait
    // tour hides it for a while).
    void SetCardStripActive(bool active);
    void UpdateLayoutGroup();
    void SetBackButtonCTA(bool state);
    void ToggleBeastiaryNewTag();
    static bool ShouldShowBeastiaryNew();
    // The work-speed boost as the SPEED UP button offers it now.
    TapOffer SpeedUpOffer() const;
    void ClickedIncreaseWorkerSpeed();
    void ClickedToggleWorld();
    void ClickedBackToMain();
    // Leaves the garden the way its Back does (what it held of the finger let
    // go, the world saved) and shows the main panel over the level.
    static void ShowMainPanel();
    void ClickedBeastiary();
    static engine::Ref<GardenProgressBar> AddProgressBar();
    static void RemoveProgressBar(const engine::Ref<GardenProgressBar>& progressBar);
    bool HasBuriedTreasure() const;
    void UpdateInventory() {}

    // While world 1 is shown before the first merge, the bar and the world button stay hidden.
    static bool IsBarHidden();
    // The ids of the Brewlings placed in the world that is not on show,
    // from its saved text; none when the text is empty or does not read (logged).
    static std::vector<int> OtherWorldBrewlingIds();
    // Saved Brewlings that are in neither world, in saved order.
    std::vector<PlayerData::SavedBrewling> UnplacedBrewlings() const;
    // The Brewlings the strip stands for, in its order: each has a place on
    // the strip, which scrolls sideways over them all. Cards (and their
    // portraits) are made only for the places in view and a few either side
    // of it (kCardsAhead), and let go once kCardsKept places out of view, so
    // a collection of thousands keeps a handful of cards.
    const std::vector<PlayerData::SavedBrewling>& StripBrewlings() const { return stripBrewlings; }
    static constexpr int kCardsAhead = 1;
    static constexpr int kCardsKept = 3;
    static constexpr int kPortraitsPerFrame = 1;
    // The strip's place of a Brewling, or -1.
    int StripIndexOf(int brewlingId) const;
    // Canvas units from one card's place to the next.
    float CardPitch() const;

    // The drag-a-Brewling hint, while the garden may show it (a visit that
    // introduces the portal or the merge cauldron shows it later, or not), a
    // card is there to drag and the player has dragged no Brewling in yet.
    void ShowDragHint();

private:
    // Makes the cards of the places in view and round it, lets go of those
    // far out of it (and of cards whose Brewling left the strip), sizes the
    // strip to hold every place and puts the cards in strip order; answers
    // the cards made. The drag hint shows with new cards (withHint), not
    // with those the scrolling brings in.
    std::vector<engine::Ref<BrewlingElement>> FillStrip(bool withHint);
    // A card added to brewlingElements, or (NewCard) one not yet on it.
    engine::Ref<BrewlingElement> MakeCard(const PlayerData::SavedBrewling& savedBrewling, bool withPortrait);
    engine::Ref<BrewlingElement> NewCard(const PlayerData::SavedBrewling& savedBrewling, bool withPortrait);
    // Out of the strip's layout at once, destroyed at the frame's end.
    static void ReleaseCard(const engine::Ref<BrewlingElement>& card);
    engine::RectTransform* StripContent() const;
    void StripChanged() { stripIndexStale = true; }

    std::vector<PlayerData::SavedBrewling> stripBrewlings;
    TapOfferWatch speedUpWatch;
    inline static engine::Ref<UI_Garden> cached;
    engine::Event<bool>::Handle workSpeedHandle = 0;
    bool workSpeedSubscribed = false;
    engine::Event<engine::Vector2>::Handle scrollHandle = 0;
    engine::Ref<engine::ScrollRect> scrollSubscribed;
    // The cards made for the places round the view.
    engine::RecyclingList<BrewlingElement> strip;
    engine::RecyclingList<BrewlingElement>::Hooks stripHooks;
    // Brewling id to strip place, made again when the strip changes.
    mutable std::unordered_map<int, int> stripIndex;
    mutable bool stripIndexStale = true;
    std::uint64_t portraitFrame = ~std::uint64_t{0};
    int portraitsThisFrame = 0;
};
