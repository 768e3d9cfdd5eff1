#pragma once
// The bar over a garden worker's head: a fill for its stamina while it
// recharges, otherwise a face that says how rested it is.
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Image.h"

class StaminaBar : public engine::Behaviour {
public:
    engine::Ref<engine::Image> fill;
    // Holds the fill; shown only while recharging.
    engine::Ref<engine::Transform> fillParent;
    // Faces: 0 rested, 1 tiring, 2 tired.
    std::vector<engine::Ref<engine::Image>> smilies;

    void VisitFields(engine::FieldVisitor& v) override;
    void Start() override;
    void SetProgress(float v, bool isRecharging);
};
