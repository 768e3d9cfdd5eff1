/*
 * Fills one ingredient entry with its name, lock state and click action.
 */
#include "screens/IngredientsOverviewElement.h"

#include "engine/core/GameObject.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/PlayerData.h"

BREW_REGISTER_COMPONENT(IngredientsOverviewElement)

void IngredientsOverviewElement::VisitFields(engine::FieldVisitor& v) {
    v("btn", btn);
    v("bg", bg);
    v("lockOverlay", lockOverlay);
    v("text", text);
}

void IngredientsOverviewElement::Setup(const std::string& ingrName,
                                       std::function<void(const std::string&)> onClick) {
    // Replaces any button set through the fields; the search starts at this object and covers its
    // children.
    btn = gameObject()->GetComponentInChildren<engine::Button>(true);
    if (text) text->SetText(ingrName);
    // The lock covers what the player cannot use yet.
    if (lockOverlay) lockOverlay->gameObject()->SetActive(!PlayerData::IsIngredientUnlocked(ingrName));
    if (!btn) return;
    // Setup may run again for another ingredient; old listeners would otherwise fire as well.
    btn->onClick.RemoveAllListeners();
    // The name and callback are captured by value because they must outlive this call.
    btn->onClick.AddListener([ingrName, onClick = std::move(onClick)] {
        if (onClick) onClick(ingrName);
    });
}
