/*
 * Rebuilds the list of unlockable ingredients whenever the popup is enabled. It gathers their
 * object names from the catalogue, matches the number of rows to them by copying the template or
 * destroying surplus rows, then sets up the rows by position.
 */
#include "screens/UI_IngredientsOverview.h"

#include "engine/core/GameObject.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/EditorActions.h"
#include "level/IngredientBase.h"
#include "level/LevelAssets.h"

BREW_REGISTER_COMPONENT(UI_IngredientsOverview)

void UI_IngredientsOverview::VisitFields(engine::FieldVisitor& v) {
    UI_Popup::VisitFields(v);
    v("elementTemplate", elementTemplate);
}

void UI_IngredientsOverview::OnEnable() {
    UI_Popup::OnEnable();
    std::vector<std::string> names;
    if (const auto* assets = LevelAssets::Instance())
        for (const auto& ref : assets->ingredients)
            if (engine::GameObject* go = ref.Get())
                if (auto ingredient = go->GetComponent<IngredientBase>(); ingredient && ingredient->isUnlockable)
                    names.push_back(go->name());
    if (!elementTemplate) return;
    auto templ = elementTemplate->gameObject();
    // Switched on while copying so that the new rows come out active, then hidden again.
    templ->SetActive(true);
    while (overviewElements.size() < names.size())
        overviewElements.push_back(engine::Instantiate(elementTemplate, templ->transform()->parent()));
    templ->SetActive(false);
    // Rows left from an earlier showing are trimmed from the end: with five rows and three names,
    // the last two go.
    while (overviewElements.size() > names.size()) {
        if (overviewElements.back()) EditorActions::DestroyImmidiate(overviewElements.back()->gameObject());
        overviewElements.pop_back();
    }
    for (size_t i = 0; i < names.size(); ++i)
        if (overviewElements[i])
            overviewElements[i]->Setup(names[i], [this](const std::string& n) { OnClick(n); });
}
