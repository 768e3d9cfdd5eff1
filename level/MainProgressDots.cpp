/*
 * Builds the row of dots when it is enabled and lays it out for the selected level. The copies are
 * made from the template once and kept; each later enabling places them anew, hides those past the
 * funnel's last level and gives the others their index and state through Setup.
 */
#include "level/MainProgressDots.h"

#include "engine/core/GameObject.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/PlayerData.h"
#include "level/Level.h"
#include "level/LevelAssets.h"

BREW_REGISTER_COMPONENT(MainProgressDots)

namespace {
constexpr int kDotCount = 5;
}

void MainProgressDots::VisitFields(engine::FieldVisitor& v) {
    v("group", group);
    v("fill", fill);
    v("dotTemplate", dotTemplate);
    v("mergeTitle", mergeTitle);
}

void MainProgressDots::OnEnable() {
    if (!dotTemplate) return;
    auto templateObject = dotTemplate->gameObject();
    templateObject->SetActive(false);
    // Only missing copies are made. A failed copy ends the method, because the layout below
    // indexes all five entries.
    while (dots.size() < kDotCount) {
        auto copy = engine::Instantiate(*templateObject, templateObject->transform()->parent());
        if (!copy) return;
        dots.push_back(copy->GetComponent<MainProgressDotElement>());
        copy->SetActive(true);
    }
    // The merge is played from the garden: the level order's numbers say nothing about it.
    const bool merge = Level::current && Level::current->isBrewlingMergeLevel;
    if (mergeTitle) mergeTitle->SetActive(merge);
    if (auto line = fill ? fill->transform()->parent() : engine::Ref<engine::Transform>()) line->gameObject()->SetActive(!merge);
    if (merge) {
        for (auto& dot : dots)
            if (dot) dot->gameObject()->SetActive(false);
        return;
    }
    const float width = group ? group->rect().width : 0.0f;
    const int selected = PlayerData::SelectedLevelIdx();
    // Integer division finds the start of the block: selected 7 gives first 5, so the dots stand
    // for indices 5 to 9 and the line is filled to (7 - 5) * 0.25 = 0.5.
    const int first = (selected / kDotCount) * kDotCount;
    if (fill) fill->SetFillAmount(static_cast<float>(selected - first) * 0.25f);
    const int levelCount = LevelAssets::CurrentFunnel().GetAmountOfLevels();
    for (int i = 0; i < kDotCount; ++i) {
        auto& dot = dots[static_cast<size_t>(i)];
        if (!dot) continue;
        const int idx = first + i;
        if (idx >= levelCount) {
            dot->gameObject()->SetActive(false);
            continue;
        }
        dot->gameObject()->SetActive(true);
        dot->Setup(idx, idx == selected, idx < selected);
        // Five dots leave four gaps, hence a quarter of the width per step, the same fraction the
        // fill uses.
        if (dot->rt) dot->rt->SetAnchoredPosition({width * 0.25f * static_cast<float>(i), 0});
    }
}
