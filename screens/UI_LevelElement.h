#pragma once
// One entry of the level-select list: a button that reports its tap.
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "screens/UI_LevelElementBase.h"

class UI_LevelElement : public UI_LevelElementBase {
public:
    engine::Ref<engine::Text> btnText;
    engine::Ref<engine::Button> btn;

    void VisitFields(engine::FieldVisitor& visitor) override;
    // The entry keeps the template's label; only the tap is rewired.
    void Setup(int levelIdx, std::function<void()> onClicked) override;
};
