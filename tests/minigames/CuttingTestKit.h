#pragma once
// A kitchen for the cutting minigame: a camera over the table, a level with a
// table move target, a cauldron off to the side, and one cutting ingredient
// copied from its shipped template onto a tray slot. The pointer is driven
// through the engine's input queue, as a finger would.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/core/Layers.h"
#include "engine/math/Quat.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/Template.h"
#include "level/Cauldron.h"
#include "level/GroupedIngredients.h"
#include "level/IngredientAnimation.h"
#include "framework/GameManager.h"
#include "framework/LayerManager.h"
#include "tests/support/QuietStartUpLevel.h"
#include "level/Level.h"
#include "minigames/CuttingIngredient.h"
#include "minigames/MinigameSupport.h"
#include "minigames/MoveSpoon.h"
#include "tests/support/TestWorld.h"

namespace cutting_test {

struct Kitchen {
    testing_support::TestWorld tw;
    engine::Ref<engine::GameObject> level, root;
    engine::Ref<CuttingIngredient> cutting;
    int completed = 0;

    explicit Kitchen(const std::string& ingredientName = "EmberPepper") {
        engine::Screen::SetResolution(1080, 1920);
        auto camera = engine::GameObject::Create("Main Camera");
        camera->SetTag("MainCamera");
        const engine::Vector3 eye(0, 9, -6);
        camera->transform()->SetPositionAndRotation(eye, engine::LookRotation(engine::Vector3(0, 0, 1) - eye));
        camera->AddComponent<engine::Camera>();

        // The manager's start-up loads a level of its own; ours is made after it.
        testing_support::StartGameManagerWithItsLevelOff();
        level = engine::GameObject::Create("Level");
        auto levelComponent = level->AddComponent<Level>();
        auto table = engine::GameObject::Create("Table");
        table->transform()->SetParent(level->transform().Get(), false);
        auto moves = level->AddComponent<IngredientAnimation>();
        IngredientAnimation::ObjectMove move;
        move.ingredientPosition = IngredientAnimation::IngredientPosition::TablePosition;
        move.transform = table->transform();
        move.moveDuration = 0.5f;
        moves->ingredientMoves.push_back(move);
        levelComponent->ingredientAnimation = moves;
        Level::current = levelComponent;

        auto cauldron = engine::GameObject::Create("Cauldron");
        cauldron->transform()->SetPosition(engine::Vector3(8, 0, 4));
        cauldron->AddComponent<Cauldron>();
        levelComponent->cauldronPivot = cauldron->transform();
        // The liquid's surface in the pot, which the floating ray finds and nothing bumps into.
        auto surface = engine::GameObject::Create("LiquidSurface");
        surface->SetLayer(engine::LayerMask::NameToLayer("NoCollision"));
        surface->transform()->SetPosition(engine::Vector3(8, 2, 4));
        surface->AddComponent<engine::BoxCollider>()->SetSize(engine::Vector3(6, 0.2f, 6));
        LayerManager::ApplyLayerCollisions();

        engine::GameObject* original = engine::Templates::Load("Ingredients/" + ingredientName);
        if (original) root = engine::Instantiate(*original);
        if (root) {
            root->transform()->SetPosition(engine::Vector3(-4, 0, -3));
            cutting = root->GetComponent<CuttingIngredient>();
        }
        tw.Step();
    }
    ~Kitchen() {
        Level::current = {};
        CuttingIngredient::cutPieces.clear();
        MoveSpoon::objectsInCauldron.clear();
        MoveSpoon::toDelete.clear();
    }

    // The level's tray, standing at its table spot (the level's origin).
    engine::Ref<engine::Transform> AddTray() {
        auto tray = engine::GameObject::Create("Tray");
        tray->transform()->SetParent(level->transform().Get(), false);
        Level::current->groupedIngredients = tray->AddComponent<GroupedIngredients>();
        tw.Step();
        return tray->transform();
    }

    // Taken from the tray; true once the board is in place and the knife waits.
    bool GrabAndWaitForTheBoard() {
        cutting->GrabIngredient(nullptr, [this] { ++completed; });
        return tw.StepUntil([&] { return cutting->cuttingState == CuttingIngredient::CuttingState::Cutting; }, 300);
    }

    static void Press(engine::Vector2 at) {
        engine::Input::QueueMouseMove(at);
        engine::Input::QueueMouseButton(0, true, at);
    }
    static void MoveTo(engine::Vector2 at) { engine::Input::QueueMouseMove(at); }
    static void Release(engine::Vector2 at) { engine::Input::QueueMouseButton(0, false, at); }

    // Holds the finger down through every stroke, sliding it right by dx pixels
    // a frame; gives the frames held until the last stroke came back up.
    int HoldThroughEveryStroke(float dx, engine::Vector2 at = {420, 1300}) {
        Press(at);
        int frames = 0;
        while (cutting->cuttingState == CuttingIngredient::CuttingState::Cutting && frames < 1000) {
            tw.Step();
            ++frames;
            at.x += dx;
            MoveTo(at);
        }
        Release(at);
        tw.Step();
        return frames;
    }
};

} // namespace cutting_test
