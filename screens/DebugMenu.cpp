/*
 * Builds the developer menu from buttons and number fields whose actions read and write saved
 * data, quality and interface state. CreateAllInputs makes the controls, Awake then puts the menu
 * into its closed state, and later taps run the lambdas. Those lambdas use the menu's own members,
 * so the menu must outlive its buttons. A title is plain text and does not follow its flag, so it
 * is written again after each change made here.
 */
#include "screens/DebugMenu.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/QualitySettings.h"
#include "engine/serial/Field.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/GameManager.h"
#include "framework/PlayerData.h"
#include "level/BrewlingImages.h"
#include "level/LevelAssets.h"
#include "garden/GardenController.h"
#include "screens/CanvasController.h"

BREW_REGISTER_COMPONENT(DebugMenu)

namespace {
const char* TrueFalse(bool value) {
    return value ? "True" : "False";
}
constexpr int kTopQualityLevel = 3;
} // namespace

void DebugMenu::VisitFields(engine::FieldVisitor& v) {
    DebugMenuBase::VisitFields(v);
    v("toggleHideMenu", toggleHideMenu);
    v("toggleHideAllUI", toggleHideAllUI);
    v("addBrewling", addBrewling);
    v("qualityLevel", qualityLevel);
    v("allUIHidden", allUIHidden);
    v("allUIGroup", allUIGroup);
}

std::string DebugMenu::HideMenuTitle() const {
    return std::string("Toggle Debug menu hidden: ") + TrueFalse(isHidden);
}
std::string DebugMenu::HideAllUITitle() const {
    return std::string("Toggle All UI hidden: ") + TrueFalse(allUIHidden);
}
std::string DebugMenu::QualityTitle() {
    return "QualityLevel:" + std::to_string(engine::QualitySettings::GetQualityLevel());
}

void DebugMenu::Awake() {
    DebugMenuBase::Awake();
    // Without a built menu there are no controls to set up, and the flags stay as they are.
    if (!built) return;
    // Out of the way until a developer taps the (transparent) toggle button.
    isActive = true;
    isHidden = true;
    // The button got its title before isHidden was changed above, so the text has to be refreshed.
    if (toggleHideMenu) toggleHideMenu->title->SetText(HideMenuTitle());
    ClickedToggleActive();
}

void DebugMenu::ClickedToggleActive() {
    DebugMenuBase::ClickedToggleActive();
    // Read after the base call, which may change isActive. The interface is invisible only while
    // the menu is closed, so opening the menu always brings it back.
    if (allUIGroup) allUIGroup->alpha = (!isActive && allUIHidden) ? 0.0f : 1.0f;
}

void DebugMenu::CreateAllInputs() {
    auto screens = CanvasController::Instance();
    if (screens) {
        // An existing group is reused; one is added only if the screen object has none.
        allUIGroup = screens->GetComponent<engine::CanvasGroup>();
        if (!allUIGroup) allUIGroup = screens->gameObject()->AddComponent<engine::CanvasGroup>();
    }

    toggleHideMenu = CreateButton(HideMenuTitle(), [this] {
        isHidden = !isHidden;
        toggleHideMenu->title->SetText(HideMenuTitle());
    });
    toggleHideAllUI = CreateButton(HideAllUITitle(), [this] {
        // Changes the flag and title alone; the interface fades out or in at the next
        // ClickedToggleActive.
        allUIHidden = !allUIHidden;
        toggleHideAllUI->title->SetText(HideAllUITitle());
    });
    addBrewling = CreateButton("Add Brewling", [] {
        GardenController::AddBrewling();
        // Pictured at once, as a brewed Brewling is: a portrait file already under its id (left by a win
        // killed before its save) would otherwise stand on its card as if it were its own.
        const auto& saved = PlayerData::GetSavedBrewlings().brewlings;
        // The last saved entry is taken as the new one. The test comes first because back() on an
        // empty list is undefined.
        if (!saved.empty()) BrewlingImages::Portray(saved.back().brewlingId);
    });

    CreateInput("GardenWorldIdx", std::function<void(int)>([](int value) {
                    // Switching worlds under a garden on screen would leave it showing the old one.
                    auto garden = GardenController::Find();
                    if (garden && garden->gameObject()->activeSelf()) return;
                    // Holds the typed number to the two worlds: 5 becomes 1 and -2 becomes 0.
                    PlayerData::SetWorldIdx(std::clamp(value, 0, 1));
                }),
                std::function<int()>([] { return PlayerData::WorldIdx(); }));
    CreateInput("CauldronLevel",
                std::function<void(int)>([](int value) { PlayerData::SetCauldronLevel(value); }),
                std::function<int()>([] { return PlayerData::CauldronLevel(); }));
    CreateInput("WandLevel", std::function<void(int)>([](int value) { PlayerData::SetWandLevel(value); }),
                std::function<int()>([] { return PlayerData::WandLevel(); }));

    CreateButton("Unlock All Ingredients", [] {
        for (const auto& name : LevelAssets::ingredientNames())
            PlayerData::UnlockIngredient(name, false, -1);
    });
    CreateButton("SuperCheat", [this] { SuperCheat(); });

    qualityLevel = CreateButton(QualityTitle(), [this] {
        const int level = engine::QualitySettings::GetQualityLevel();
        // Steps through the levels and wraps around: 2 goes to 3, and 3 goes back to 0. The level
        // is read at each tap, so a change made elsewhere is taken into account.
        engine::QualitySettings::SetQualityLevel(level >= kTopQualityLevel ? 0 : level + 1);
        qualityLevel->title->SetText(QualityTitle());
    });
}

void DebugMenu::SuperCheat() {
    GameManager::EnableSuperCheat = true;
    // A selection of 0 or below moves to 4; a later one, such as 7, is kept.
    if (PlayerData::SelectedLevelIdx() <= 0) PlayerData::SetSelectedLevelIdx(4);

    auto screens = CanvasController::Instance();
    if (!screens) return;
    const std::string mainName = CanvasController::MemberName(CanvasController::Panels::Main);
    bool mainShown = false;
    for (const auto& panel : screens->panels)
        if (panel && canvas_detail::SameNameIgnoringCase(panel->name(), mainName) && panel->activeSelf())
            mainShown = true;
    // Opening the main panel hides every other panel, so doing it while another is on show would
    // throw the player out of that screen.
    if (!mainShown) return;
    // Closed and opened again at once so its buttons show the new level.
    CanvasController::ClosePanel(CanvasController::Panels::Main);
    // Does not wait for the close to finish; Open hides the whole list itself before showing the
    // panel.
    CanvasController::Open(CanvasController::Panels::Main);
}

void DebugMenu::Update() {
    // Leaves early on other frames, so the walk through all objects happens only when H goes down.
    if (!engine::Input::GetKeyDown(engine::KeyCode::H)) return;
    // Looked up among inactive objects too, so a second press brings it back.
    engine::Ref<engine::GameObject> banner;
    // The walk visits every object, so the test for an empty banner keeps the first match if
    // several share the name.
    engine::World::Get().ForEachObject(true, [&](engine::GameObject& go) {
        if (!banner && go.name() == bannerObjectName) banner = engine::Ref<engine::GameObject>(&go);
    });
    if (banner) banner->SetActive(!banner->activeSelf());
}
