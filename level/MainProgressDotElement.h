#pragma once
// One dot of the level-progress row: not reached, current or completed, with
// the level number and a cauldron mark on levels that unlock a cauldron.
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

class MainProgressDotElement : public engine::Behaviour {
public:
    engine::Ref<engine::RectTransform> rt;
    engine::Ref<engine::Text> text;
    engine::Ref<engine::Image> notReached, current, completed, cauldron;

    void VisitFields(engine::FieldVisitor& v) override;
    void Setup(int idx, bool isCurrent, bool isComplete);
};
