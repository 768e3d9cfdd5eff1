#pragma once
// The stone recipe tablet of levels whose scene has one: its three lines light
// up as the groups end.
#include <memory>

#include "engine/render/Material.h"
#include "engine/ui/Text.h"

class RockManual : public engine::Behaviour {
public:
    engine::Color disabledCol{0.5f, 0.5f, 0.5f, 1};
    engine::Color activeCol{1, 1, 1, 1};
    engine::Ref<engine::Text> bodyText;
    engine::Ref<engine::Text> colText;
    engine::Ref<engine::Text> featureText;
    std::shared_ptr<engine::Material> deactivatedMaterial;
    std::shared_ptr<engine::Material> activatedMaterial;

    void VisitFields(engine::FieldVisitor& v) override;
    void Start() override;

    // By the group that has just ended.
    void NextStep();
    void ActivateBody() { Activate(bodyText); }
    void ActivateColor() { Activate(colText); }
    void ActivateFeature() { Activate(featureText); }

private:
    void Activate(const engine::Ref<engine::Text>& text);
};
