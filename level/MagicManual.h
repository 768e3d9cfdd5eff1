#pragma once
// The recipe book on the table: one line per ingredient group, struck through
// as each group ends, and the charge-up line for the wand.
#include <memory>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Text.h"
#include "level/IngredientPrizeContribution.h"

class MagicManual : public engine::Behaviour {
public:
    engine::Color pageColor{1, 1, 1, 1};
    engine::Ref<engine::Renderer> icon;
    engine::Ref<engine::Text> howtoText;
    // The body line.
    engine::Ref<engine::Text> liquid;
    engine::Ref<engine::Text> color;
    engine::Ref<engine::Text> feature;
    std::vector<engine::Ref<engine::Text>> taps;
    engine::Ref<engine::GameObject> chargeUp;

    void VisitFields(engine::FieldVisitor& v) override;
    void Start() override;

    void Init();
    // Called while the level's group index still names the group that has just ended.
    void TurnPage();
    void CountDown(int idx);
    void Tap(int idx);
    void SetType(const std::shared_ptr<engine::Texture>& tex, const std::shared_ptr<engine::Texture>& mask) {}
    void SetColor(const std::vector<IngredientPrizeContribution>& ipc) {}
};
