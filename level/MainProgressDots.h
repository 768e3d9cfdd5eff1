#pragma once
// A row of five dots: where the selected level stands within its block of
// five levels of the current funnel.
#include <vector>

#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "level/MainProgressDotElement.h"

class MainProgressDots : public engine::Behaviour {
public:
    // Its width spaces the dots.
    engine::Ref<engine::RectTransform> group;
    // The line between the dots.
    engine::Ref<engine::Image> fill;
    engine::Ref<MainProgressDotElement> dotTemplate;
    std::vector<engine::Ref<MainProgressDotElement>> dots;
    // Shown instead of the row in the merge level, which stands outside the level order.
    engine::Ref<engine::GameObject> mergeTitle;

    void VisitFields(engine::FieldVisitor& v) override;
    void OnEnable() override;
};
