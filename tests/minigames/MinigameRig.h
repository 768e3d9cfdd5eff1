#pragma once
// A small cauldron scene for the minigame tests: a main camera looking straight
// down on the table, a liquid surface, and pointer helpers that press, move and
// release the finger through the input queue at world points on a height.
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/math/Quat.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "level/WandAnimation.h"
#include "minigames/Liquid.h"
#include "minigames/MinigameTypes.h"
#include "minigames/MoveSpoon.h"
#include "tests/support/LevelInPlay.h"
#include "tests/support/QuietStartUpLevel.h"
#include "tests/support/TestWorld.h"

namespace minigame_rig {

struct CauldronScene {
    testing_support::TestWorld tw{0.02f};
    // The game manager's start-up (and the level it loads) comes first: made later, by the first
    // report of a minigame, its level would take over from the scene's.
    struct ManagerFirst {
        ManagerFirst() { testing_support::StartGameManagerWithItsLevelOff(); }
    } managerFirst;
    // The level in play, holding the scene's liquid; cases add the parts they need to its fields.
    testing_support::LevelInPlay level;
    engine::Ref<engine::Camera> cam;
    engine::Ref<Liquid> liquid;

    explicit CauldronScene(float liquidY = 2) {
        RegisterMinigameTypes();
        MoveSpoon::ClearRegistry();
        engine::Screen::SetResolution(1080, 1920);
        auto camObject = engine::GameObject::Create("Main Camera");
        camObject->SetTag("MainCamera");
        camObject->transform()->SetPosition({0, 40, 0});
        camObject->transform()->SetRotation(engine::Euler(90, 0, 0));
        cam = camObject->AddComponent<engine::Camera>();
        auto surface = engine::GameObject::Create("Liquid");
        surface->SetActive(false);
        surface->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(
            std::make_shared<engine::Material>("Brew/Liquid"));
        liquid = surface->AddComponent<Liquid>();
        liquid->waterLevelMin = liquid->waterLevelMax = liquidY;
        surface->SetActive(true);
        level->liquid = liquid;
    }
    ~CauldronScene() {
        MoveSpoon::ClearRegistry();
        engine::Input::QueueReleaseAll();
    }

    engine::Vector2 Screen(const engine::Vector3& world) const {
        const engine::Vector3 s = cam->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    void Press(const engine::Vector3& world, int frames = 1) {
        engine::Input::QueueMouseButton(0, true, Screen(world));
        tw.Step(frames);
    }
    void MoveTo(const engine::Vector3& world, int frames = 1) {
        engine::Input::QueueMouseMove(Screen(world));
        tw.Step(frames);
    }
    void Release(const engine::Vector3& world, int frames = 1) {
        engine::Input::QueueMouseButton(0, false, Screen(world));
        tw.Step(frames);
    }

    // The level's wand poses, each a target of its wand animator with a short move.
    void AddWandPoses(const std::vector<std::pair<WandAnimation::IngredientPosition, engine::Vector3>>& poses) {
        auto go = engine::GameObject::Create("WandAnimation");
        auto anim = go->AddComponent<WandAnimation>();
        for (const auto& [key, at] : poses) {
            auto target = engine::GameObject::Create("Pose");
            target->transform()->SetPosition(at);
            WandAnimation::ObjectMove move;
            move.ingredientPosition = key;
            move.transform = target->transform();
            move.moveDuration = 0.2f;
            anim->ingredientMoves.push_back(move);
        }
        level->wandAnimation = anim;
    }
    // The pose a body was sent to, once its move has had time to end; StartPosition when it stands
    // at none of the level's poses.
    WandAnimation::IngredientPosition PoseReached(const engine::Ref<engine::Rigidbody>& body) {
        tw.Step(20);
        for (const auto& m : level->wandAnimation->ingredientMoves)
            if (m.transform && body && glm::length(body->position() - m.transform->position()) < 1e-3f)
                return m.ingredientPosition;
        return WandAnimation::IngredientPosition::StartPosition;
    }
};

} // namespace minigame_rig
