/*
 * Shows a worker's stamina as a fill while it recharges and otherwise as one of three faces; the
 * object starts inactive, and SetProgress sets its parts without activating it.
 */
#include "garden/StaminaBar.h"

#include "engine/core/GameObject.h"
#include "engine/serial/TypeRegistry.h"

BREW_REGISTER_COMPONENT(StaminaBar)

void StaminaBar::VisitFields(engine::FieldVisitor& v) {
    v("fill", fill);
    v("fillParent", fillParent);
    v("smilies", smilies);
}

void StaminaBar::Start() { gameObject()->SetActive(false); }

void StaminaBar::SetProgress(float v, bool isRecharging) {
    if (fill) fill->SetFillAmount(v);
    if (fillParent) fillParent->gameObject()->SetActive(isRecharging);
    for (auto& face : smilies)
        if (face) face->gameObject()->SetActive(false);
    if (isRecharging || smilies.size() <= 2) return;
    // Exactly 0.5 already gives face 1, and exactly 0.25 gives face 2.
    const std::size_t shown = v > 0.5f ? 0 : v > 0.25f ? 1 : 2;
    if (smilies[shown]) smilies[shown]->gameObject()->SetActive(true);
}
