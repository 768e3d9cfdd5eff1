#pragma once
// A small cauldron scene for the minigame tests: a main camera looking straight
// down on the table, a liquid surface, and pointer helpers that press, move and
// release the finger through the input queue at world points on a height.
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/math/Quat.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "minigames/LevelStepSeams.h"
#include "minigames/Liquid.h"
#include "minigames/MinigameTypes.h"
#include "minigames/MoveSpoon.h"
#include "tests/support/TestWorld.h"

namespace minigame_rig {

struct CauldronScene {
    testing_support::TestWorld tw{0.02f};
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
        LevelStepSeams::liquid = [l = liquid] { return l; };
    }
    ~CauldronScene() {
        LevelStepSeams::Clear();
        MinigameSupport::cauldron = nullptr;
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
};

} // namespace minigame_rig
