#pragma once
// The overlay of tutorial hints: shows the hint objects of one id at a time.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "screens/UI_ElementBase.h"

class UI_Tutorial : public UI_Overlay {
public:
    enum class TutorialID {
        dropInIngredient = 0,
        mix = 1,
        tapWand = 2,
        garden = 3,
        openDroppedChest = 4,
        pourLiquid = 5,
        mortarAndPestle = 6,
        RotateBrewling = 7,
        WandHold = 8,
        // The minigames whose gesture the hints above do not name.
        meltIngredient = 9,
        grateIngredient = 10,
        scoopIngredient = 11,
        cutIngredient = 12,
        // The merge level's tray holds saved Brewlings, not ingredients.
        dropInBrewling = 13,
    };

    struct Tutorial {
        // A label for designers; kept equal to the id's name.
        std::string name;
        TutorialID tutorialId = TutorialID::dropInIngredient;
        engine::Ref<engine::GameObject> tutorial;

        void VisitFields(engine::FieldVisitor& v);
    };

    std::vector<Tutorial> tutorials;

    static std::string MemberName(TutorialID id);
    // The hints overlay in the scene, switched off or not; none when there is
    // none. Unlike the screen controller's lookup it makes nothing.
    static engine::Ref<UI_Tutorial> Find();

    void VisitFields(engine::FieldVisitor& visitor) override;
    void Awake() override;
    void Start() override;
    void OnValidate() override;

    // Shows every hint of that id and hides all the others.
    void ShowTutorial(TutorialID tutID);
    void HideTutorials();
    // The id whose hints show; none while every hint is hidden.
    std::optional<TutorialID> Showing() const;
};
