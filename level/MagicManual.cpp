/*
 * Writes and toggles the recipe lines from the current level's ingredient groups. Start fills in
 * the texts and hides the lines, Init reveals the first, and TurnPage strikes out the finished
 * line and brings up what comes next. CountDown rewrites the amount of the running group. Start
 * has to run before Init, because it would hide again what Init has shown.
 */
#include "level/MagicManual.h"

#include <string>

#include "engine/serial/TypeRegistry.h"
#include "level/Level.h"
#include "engine/ui/Text.h"

BREW_REGISTER_COMPONENT(MagicManual)

namespace {
void Show(const engine::Ref<engine::Text>& t, bool state) {
    if (t) t->gameObject()->SetActive(state);
}

// A line that is done: half faded and struck through.
void StrikeThrough(const engine::Ref<engine::Text>& t) {
    if (!t) return;
    t->color.a = 0.5f;
    // The prefix test keeps a second call from nesting the tags.
    if (!t->text().starts_with("<s>")) t->SetText("<s>" + t->text() + "</s>");
}

// Null without a current level or past its last group. Start uses the result untested because it
// has checked the group count first.
const Level::IngredientGroupData* Group(size_t i) {
    if (!Level::current || Level::current->ingredientGroups.size() <= i) return nullptr;
    return &Level::current->ingredientGroups[i];
}
int GroupIdx() {
    return Level::current ? Level::current->currentIngredientGroupIdx : -1;
}
size_t GroupCount() {
    return Level::current ? Level::current->ingredientGroups.size() : 0;
}
} // namespace

void MagicManual::VisitFields(engine::FieldVisitor& v) {
    v("pageColor", pageColor);
    v("icon", icon);
    v("howtoText", howtoText);
    v("liquid", liquid);
    v("color", color);
    v("feature", feature);
    v("taps", taps);
    v("chargeUp", chargeUp);
}

void MagicManual::Start() {
    Show(liquid, false);
    Show(color, false);
    Show(feature, false);
    Show(howtoText, false);
    if (liquid) liquid->SetText("1x Body");
    if (GroupCount() == 3) {
        if (color) color->SetText(std::to_string(Group(1)->ingredientsToAddCount) + "x Color");
        if (feature) feature->SetText(std::to_string(Group(2)->ingredientsToAddCount) + "x Feature");
    } else if (GroupCount() == 2) {
        if (color) color->SetText(std::to_string(Group(1)->ingredientsToAddCount) + "x " + Group(1)->id.name);
    }
    for (auto& t : taps) Show(t, false);
    if (chargeUp) chargeUp->SetActive(false);
}

void MagicManual::Init() {
    Show(liquid, true);
    Show(howtoText, true);
}

void MagicManual::TurnPage() {
    if (auto anim = GetComponent<engine::Animator>()) anim->Play("TurnPage", -1, 0);
    switch (GroupIdx()) {
    case 0:
        StrikeThrough(liquid);
        Show(color, true);
        break;
    case 1:
        StrikeThrough(color);
        Show(feature, true);
        // With two groups the colour line is the last, so the feature line just shown is hidden
        // again and charge-up comes one page early.
        if (GroupCount() == 2) {
            Show(feature, false);
            if (chargeUp) chargeUp->SetActive(true);
        }
        break;
    case 2:
        StrikeThrough(feature);
        if (chargeUp) chargeUp->SetActive(true);
        break;
    default: break;
    }
}

// idx is taken off the group's full amount: with 3 to add and idx 1, the colour line reads "2x
// Color". Group 0 has no countdown.
void MagicManual::CountDown(int idx) {
    if (GroupIdx() == 2 && Group(2) && feature)
        feature->SetText(std::to_string(Group(2)->ingredientsToAddCount - idx) + "x Feature");
    else if (GroupIdx() == 1 && Group(1) && color)
        color->SetText(std::to_string(Group(1)->ingredientsToAddCount - idx) + "x Color");
}

void MagicManual::Tap(int) {
    if (chargeUp) chargeUp->SetActive(true);
}
