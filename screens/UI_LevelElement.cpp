#include "screens/UI_LevelElement.h"

#include "engine/serial/Field.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/PlayerData.h"

BREW_REGISTER_COMPONENT(UI_LevelElement)

void UI_LevelElement::VisitFields(engine::FieldVisitor& v) {
    v("btnText", btnText);
    v("btn", btn);
    v("wonMark", wonMark);
}

void UI_LevelElement::Setup(int levelIdx, std::function<void()> onClicked) {
    // Its number, and a star once won: a list of like tiles tells the player nothing.
    if (btnText) btnText->SetText(std::to_string(PlayerData::LevelNumber(levelIdx)));
    if (wonMark) wonMark->SetActive(PlayerData::HasWonLevel(levelIdx));
    if (!btn) return;
    // Entries are reused on every showing: the tap must not pile up old actions.
    btn->onClick.RemoveAllListeners();
    if (onClicked) btn->onClick.AddListener(std::move(onClicked));
}
