/*
 * Lists the catalogue's levels and turns a tap into the selected level. Enabling the panel adds
 * any entries still needed, hides surplus ones and wires the rest again. Both ways out close the
 * panel first and open the main panel from the close callback; a chosen level is stored and loaded
 * just before that.
 */
#include "screens/UI_LevelSelect.h"

#include <algorithm>

#include "engine/serial/Field.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/GameManager.h"
#include "framework/PlayerData.h"
#include "level/LevelAssets.h"
#include "screens/CanvasController.h"

BREW_REGISTER_COMPONENT(UI_LevelSelect)

void UI_LevelSelect::VisitFields(engine::FieldVisitor& v) {
    UI_Panel::VisitFields(v);
    v("lvlElementTemplate", lvlElementTemplate);
    v("levels", levels);
}

void UI_LevelSelect::Awake() {
    UI_Panel::Awake();
    RegisterMessage("ClickedBack", std::function<void()>([this] { ClickedBack(); }));
}

void UI_LevelSelect::ClickedBack() {
    Close([] { CanvasController::Open(CanvasController::Panels::Main); });
}

void UI_LevelSelect::OnEnable() {
    UI_Panel::OnEnable();

    const int amount = std::max(0, LevelAssets::GetAmountOfLevels());
    if (lvlElementTemplate) {
        // Copies of an active template come out active.
        auto templateObject = lvlElementTemplate->gameObject();
        templateObject->SetActive(true);
        while (static_cast<int>(levels.size()) < amount) {
            auto entry = engine::Instantiate(lvlElementTemplate, templateObject->transform()->parent());
            // A failed copy would leave the list no longer, and the loop would never end.
            if (!entry) break;
            levels.push_back(entry);
        }
        templateObject->SetActive(false);
    }

    engine::Ref<UI_LevelSelect> self(this);
    // Runs over every entry made, not just the catalogue's count: with 12 entries and 10 levels,
    // indices 10 and 11 are switched off.
    for (int i = 0; i < static_cast<int>(levels.size()); ++i) {
        const auto& entry = levels[i];
        if (!entry) continue;
        // An entry beyond the catalogue would select a level that does not exist.
        const bool inCatalogue = i < amount;
        entry->gameObject()->SetActive(inCatalogue);
        if (!inCatalogue) continue;
        entry->Setup(i, [self, i] {
            if (!self) return;
            self->Close([i] {
                // Stored before the main panel opens, since UI_Main reads the selected index when
                // it is enabled.
                PlayerData::SetSelectedLevelIdx(i);
                if (auto game = GameManager::Instance()) game->LoadLevel();
                CanvasController::Open(CanvasController::Panels::Main);
            });
        });
    }
}
