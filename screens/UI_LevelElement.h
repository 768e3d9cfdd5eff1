#pragma once
// One entry of the level-select list: a button that reports its tap.
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "screens/UI_LevelElementBase.h"

class UI_LevelElement : public UI_LevelElementBase {
public:
    engine::Ref<engine::Text> btnText;
    engine::Ref<engine::Button> btn;
    // Shown on a level the player has won.
    engine::Ref<engine::GameObject> wonMark;

    void VisitFields(engine::FieldVisitor& visitor) override;
    // The entry shows the level's number and whether it is won, and its tap is rewired.
    void Setup(int levelIdx, std::function<void()> onClicked) override;
};
