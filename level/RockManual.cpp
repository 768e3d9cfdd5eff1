/*
 * Dims the tablet's three lines at the start, then lights one for each call to NextStep, chosen by
 * the level's current ingredient group index; nothing here dims a line again.
 */
#include "level/RockManual.h"

#include "engine/serial/TypeRegistry.h"
#include "level/Level.h"
#include "engine/ui/Text.h"

BREW_REGISTER_COMPONENT(RockManual)

void RockManual::VisitFields(engine::FieldVisitor& v) {
    v("disabledCol", disabledCol);
    v("activeCol", activeCol);
    v("bodyText", bodyText);
    v("colText", colText);
    v("featureText", featureText);
    v("deactivatedMaterial", deactivatedMaterial);
    v("activatedMaterial", activatedMaterial);
}

void RockManual::Start() {
    for (auto* t : {&bodyText, &colText, &featureText}) {
        if (!*t) continue;
        (*t)->color = disabledCol;
    }
}

void RockManual::NextStep() {
    // Without a current level the index becomes -1, which lights nothing, as does an index above
    // 2.
    switch (Level::current ? Level::current->currentIngredientGroupIdx : -1) {
    case 0: ActivateBody(); break;
    case 1: ActivateColor(); break;
    case 2: ActivateFeature(); break;
    default: break;
    }
}

void RockManual::Activate(const engine::Ref<engine::Text>& text) {
    if (!text) return;
    text->color = activeCol;
    // A world-space text draws with its own material; the tablet's glow comes with it.
    if (activatedMaterial) text->material = activatedMaterial;
}
