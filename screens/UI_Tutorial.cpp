/*
 * Drives a list of records, each tying a tutorial id to a hint object in the scene. Showing and
 * hiding only switch those objects on or off, and no current id is kept: Showing works it out from
 * which object is active. Start hides everything, so a hint must be shown after that to stay
 * visible. Records without an object are skipped throughout.
 */
#include "screens/UI_Tutorial.h"

#include "engine/core/World.h"
#include "engine/serial/Field.h"
#include "engine/serial/TypeRegistry.h"

BREW_REGISTER_COMPONENT(UI_Tutorial)

// The record is nested, so it is registered under its dotted name by hand;
// BREW_USE_TYPE(UI_Tutorial_Tutorial) pulls this in like the macro's own.
void BrewRegisterType_UI_Tutorial_Tutorial() {
    engine::TypeRegistry::RegisterRecord<UI_Tutorial::Tutorial>("UI_Tutorial.Tutorial");
}
// The comma expression runs the registration during static initialisation and yields true; the
// variable exists only to trigger that call.
[[maybe_unused]] static const bool brewTypeRegistered_UI_Tutorial_Tutorial =
    (BrewRegisterType_UI_Tutorial_Tutorial(), true);

void UI_Tutorial::Tutorial::VisitFields(engine::FieldVisitor& v) {
    v("name", name);
    v("tutorialId", tutorialId);
    v("tutorial", tutorial);
}

// Has no default case, so a compiler that checks enum switches can point out a new id without a
// name here.
std::string UI_Tutorial::MemberName(TutorialID id) {
    switch (id) {
    case TutorialID::dropInIngredient:
        return "dropInIngredient";
    case TutorialID::mix:
        return "mix";
    case TutorialID::tapWand:
        return "tapWand";
    case TutorialID::garden:
        return "garden";
    case TutorialID::openDroppedChest:
        return "openDroppedChest";
    case TutorialID::pourLiquid:
        return "pourLiquid";
    case TutorialID::mortarAndPestle:
        return "mortarAndPestle";
    case TutorialID::RotateBrewling:
        return "RotateBrewling";
    case TutorialID::WandHold:
        return "WandHold";
    case TutorialID::meltIngredient:
        return "meltIngredient";
    case TutorialID::grateIngredient:
        return "grateIngredient";
    case TutorialID::scoopIngredient:
        return "scoopIngredient";
    case TutorialID::cutIngredient:
        return "cutIngredient";
    case TutorialID::dropInBrewling:
        return "dropInBrewling";
    }
    // Reached for a value outside the enum, such as one read from data: 14 becomes "14".
    return std::to_string(static_cast<int>(id));
}

void UI_Tutorial::VisitFields(engine::FieldVisitor& v) {
    UI_Overlay::VisitFields(v);
    v("tutorials", tutorials);
}

void UI_Tutorial::Awake() {
    UI_Overlay::Awake();
    RegisterMessage("HideTutorials", std::function<void()>([this] { HideTutorials(); }));
}

void UI_Tutorial::Start() {
    HideTutorials();
}

// Overwrites each label from its id, so a name typed by hand does not survive validation.
void UI_Tutorial::OnValidate() {
    for (auto& record : tutorials)
        record.name = MemberName(record.tutorialId);
}

// One pass both shows and hides, so several records may share an id and appear together. An id
// with no record leaves every hint hidden.
void UI_Tutorial::ShowTutorial(TutorialID tutID) {
    for (const auto& record : tutorials)
        if (record.tutorial) record.tutorial->SetActive(record.tutorialId == tutID);
}

engine::Ref<UI_Tutorial> UI_Tutorial::Find() {
    // The true argument takes in inactive objects, so an overlay that is switched off is still
    // found.
    auto found = engine::World::Get().FindObjectsOfType<UI_Tutorial>(true);
    return found.empty() ? engine::Ref<UI_Tutorial>{} : found.front();
}

void UI_Tutorial::HideTutorials() {
    for (const auto& record : tutorials)
        if (record.tutorial) record.tutorial->SetActive(false);
}

// Gives the first active record's id in list order. activeSelf looks at the hint's own switch, so
// a hint counts as showing even while a parent is inactive.
std::optional<UI_Tutorial::TutorialID> UI_Tutorial::Showing() const {
    for (const auto& record : tutorials)
        if (record.tutorial && record.tutorial->activeSelf()) return record.tutorialId;
    return std::nullopt;
}
