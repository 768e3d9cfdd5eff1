#pragma once
// What the table-and-cauldron minigames (mortar, melting, grating) share: the
// report of a mini-level's start, the targets they take from the level in play
// (the table, the cauldron, the liquid), the tray slides, the cauldron contents
// registry they fill, and the check that a rig has every part it needs.
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/MathTypes.h"
#include "screens/CameraPositions.h"
#include "screens/UI_Tutorial.h"

class IngredientBase;

class MinigameStage {
public:
    // GameManager's mini-level start with the current group's name, unless the
    // game reports mini-levels per group.
    static void ReportMiniLevelStarted();

    // The first table entry of the level's ingredient moves: its target's
    // position and its duration. False (position zero) without one.
    static bool TablePosition(engine::Vector3& position);
    static float TableMoveDuration();

    // The cauldron's centre, the hover height over it and the liquid's surface.
    static engine::Vector3 CauldronPivot();
    static float IngredientOverCauldronY();
    static engine::Vector3 LiquidPosition();
    static bool IsBrewlingMergeLevel();

    // The level object in play, which minigames park their moving parts under.
    static engine::Ref<engine::Transform> LevelTransform();

    static void MoveOutIngredientGroup(std::function<void()> done);
    static void MoveInIngredientGroup(std::function<void()> done);

    // The cauldron contents registry: what fell into the liquid, and spent effects.
    static void AddObjectInCauldron(const engine::Ref<engine::GameObject>& go);
    static void AddToDelete(const engine::Ref<engine::GameObject>& go);

    static void Shot(CameraPositions::CameraPosition position, float duration);
    static void ShowTutorial(UI_Tutorial::TutorialID id);
    static void HideTutorials();
    // A minigame's hint names its gesture while the finger is up, and goes while the gesture is made.
    static void HintUnlessPressing(UI_Tutorial::TutorialID id, bool pressing);

    // One named part of a rig and whether it is wired.
    struct Part {
        const char* name;
        bool wired;
    };
    // A rig that cannot run hands the ingredient straight back to the tray.
    static void RefuseGrab(IngredientBase& ingredient, std::function<void()> onRelease,
                           std::function<void()> onComplete);
    // What a rig lacks, for IngredientBase::RigProblem (which the catalogue's
    // start-up check logs): "" when every part is wired.
    static std::string Missing(std::initializer_list<Part> parts);
};
