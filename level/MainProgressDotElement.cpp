/*
 * Sets one dot's images, number and cauldron mark from a level index and two state flags, looking
 * the level up in the current funnel.
 */
#include "level/MainProgressDotElement.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/serial/TypeRegistry.h"
#include "level/Level.h"
#include "level/LevelAssets.h"

BREW_REGISTER_COMPONENT(MainProgressDotElement)

namespace {
void Show(const engine::Ref<engine::Image>& image, bool state) {
    if (image) image->gameObject()->SetActive(state);
}
} // namespace

void MainProgressDotElement::VisitFields(engine::FieldVisitor& v) {
    v("rt", rt);
    v("text", text);
    v("notReached", notReached);
    v("current", current);
    v("completed", completed);
    v("cauldron", cauldron);
}

// The caller passes at most one flag as true; with both, the current and completed images would
// show together. idx counts from zero, so index 4 is labelled 5, and a completed dot hides its
// number.
void MainProgressDotElement::Setup(int idx, bool isCurrent, bool isComplete) {
    // A funnel may leave a position empty: that dot simply has no cauldron mark.
    const Level* level = LevelAssets::CurrentFunnel().GetLevel(idx);
    Show(cauldron, level && level->tempUnlockCauldron);
    Show(notReached, !isCurrent && !isComplete);
    Show(current, isCurrent);
    Show(completed, isComplete);
    if (text) {
        text->SetText(std::to_string(idx + 1));
        text->gameObject()->SetActive(!isComplete);
    }
}
