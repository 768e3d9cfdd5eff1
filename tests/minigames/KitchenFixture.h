#pragma once
// A table, a cauldron and a level in play for the mortar, melting and grating
// minigames: the main camera looks down at the table, the level's ingredient
// moves have a table entry, and the cauldron contents registry and the tray
// slides are recorded here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "framework/GameManager.h"
#include "tests/support/QuietStartUpLevel.h"
#include "framework/RayCastUtil.h"
#include "framework/RoutineHelper.h"
#include "level/CurveManager.h"
#include "level/GroupedIngredients.h"
#include "level/IngredientAnimation.h"
#include "level/Level.h"
#include "minigames/Liquid.h"
#include "minigames/MinigameStage.h"
#include "minigames/MoveSpoon.h"
#include "minigames/VertexMeshAtPositions.h"
#include "minigames/WaterPfx.h"
#include "level/LevelAssets.h"
#include "engine/core/Layers.h"
#include "engine/physics/BoxCollider.h"
#include "tests/support/TestWorld.h"

namespace kitchen {

// The table's spot, the cauldron's centre and the liquid's surface.
inline const engine::Vector3 kTable{0, 0, 0};
inline const engine::Vector3 kCauldron{6, 0, 4};
inline const engine::Vector3 kLiquid{6, 2, 4};

// The names of the active scene's root objects that are not being destroyed.
inline std::vector<std::string> RootNames() {
    std::vector<std::string> names;
    if (auto* scene = engine::SceneManager::GetActiveScene())
        for (auto& go : scene->GetRootGameObjects())
            if (go && !go->destroyRequested()) names.push_back(go->name());
    return names;
}

class KitchenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The game manager (which an ended ingredient reports to) comes first,
        // with whatever level it loads; the level here then takes over.
        testing_support::StartGameManagerWithItsLevelOff();
        // No finger left down by an earlier test.
        engine::Input::QueueReleaseAll();
        engine::Screen::SetResolution(1080, 1920);
        CurveManager::ResetInstance();
        RayCastUtil::ResetInstance();
        auto camObject = engine::GameObject::Create("Main Camera");
        camObject->SetTag("MainCamera");
        camObject->transform()->SetPosition({0, 14, -10});
        camObject->transform()->LookAt(kTable);
        camObject->AddComponent<engine::Camera>();

        auto levelObject = engine::GameObject::Create("Level");
        level = levelObject->AddComponent<Level>();
        // Only its fields are read: switched off, it never puts a cauldron of its own on the pivot.
        level->SetEnabled(false);
        level->ingredientGroups.push_back({IngredientGroupId{"Bodies"}, 1});
        auto table = engine::GameObject::Create("TableSpot");
        table->transform()->SetPosition(kTable);
        auto exitSpot = engine::GameObject::Create("ExitSpot");
        exitSpot->transform()->SetPosition({-12, 4, 0});
        auto anim = levelObject->AddComponent<IngredientAnimation>();
        IngredientAnimation::ObjectMove toTable;
        toTable.ingredientPosition = IngredientAnimation::IngredientPosition::TablePosition;
        toTable.transform = table->transform();
        toTable.moveDuration = 0.5f;
        IngredientAnimation::ObjectMove toExit = toTable;
        toExit.ingredientPosition = IngredientAnimation::IngredientPosition::ExitPosition;
        toExit.transform = exitSpot->transform();
        anim->ingredientMoves = {toTable, toExit};
        level->ingredientAnimation = anim;
        Level::current = level;

        auto pivot = engine::GameObject::Create("CauldronPivot");
        pivot->transform()->SetPosition(kCauldron);
        level->cauldronPivot = pivot->transform();
        // Only the liquid's place is read: its object stays switched off.
        auto liquidObject = engine::GameObject::Create("Liquid");
        liquidObject->SetActive(false);
        liquidObject->transform()->SetPosition(kLiquid);
        level->liquid = liquidObject->AddComponent<Liquid>();
        // The tray the minigames slide away and back, with the table move's timing; switched off, it
        // takes no touches.
        auto trayObject = engine::GameObject::Create("Tray");
        trayObject->SetActive(false);
        trayObject->transform()->SetPosition(kTable);
        level->groupedIngredients = trayObject->AddComponent<GroupedIngredients>();
        MoveSpoon::ClearRegistry();
        // The liquid's surface collider, on the layer the floating ray looks at.
        auto surface = engine::GameObject::Create("LiquidSurface");
        surface->SetLayer(engine::LayerMask::NameToLayer("NoCollision"));
        surface->transform()->SetPosition(kLiquid - engine::Vector3(0, 0.5f, 0));
        surface->transform()->SetLocalScale({30, 1, 30});
        surface->AddComponent<engine::BoxCollider>();
        // The splash that follows floating pieces.
        splashTemplate = engine::GameObject::Create("SplashTemplate");
        splashTemplate->SetActive(false);
        splashTemplate->AddComponent<VertexMeshAtPositions>();
        splashTemplate->AddComponent<WaterPfxMultiPos>();
        shippedSplash = LevelAssets::Instance()->waterPfxMultiPos;
        LevelAssets::Instance()->waterPfxMultiPos = engine::TemplateRef<>(splashTemplate);
    }
    void TearDown() override {
        LevelAssets::Instance()->waterPfxMultiPos = shippedSplash;
        MoveSpoon::ClearRegistry();
        Level::current = {};
        CurveManager::ResetInstance();
    }

    // A copy of an ingredient template, laid out where a tray slot would hold it.
    engine::Ref<engine::GameObject> FromTray(const std::string& name, engine::Vector3 slot = {-4, 0, -3}) {
        auto tmpl = engine::Resources::LoadTemplate("Ingredients/" + name);
        EXPECT_TRUE(tmpl) << name;
        if (!tmpl) return {};
        trayslot = engine::GameObject::Create("Slot");
        trayslot->transform()->SetPosition(slot);
        return engine::Instantiate(*tmpl, trayslot->transform(), false);
    }

    // A button on the screen canvas, centred on the returned screen point.
    engine::Vector2 CanvasButton() {
        auto canvasObject = engine::GameObject::Create("Canvas", std::make_unique<engine::RectTransform>());
        canvasObject->AddComponent<engine::Canvas>();
        auto button = engine::GameObject::Create("Button", std::make_unique<engine::RectTransform>());
        auto* rt = static_cast<engine::RectTransform*>(button->transformPtr());
        rt->SetParent(canvasObject->transformPtr(), false);
        rt->SetSizeDelta({200, 200});
        rt->SetAnchoredPosition({-400, -800});
        button->AddComponent<engine::Image>();
        tw.Step();
        return {140, 160};
    }

    // The screen point over a world point (the pointer lands there).
    engine::Vector2 ScreenAt(engine::Vector3 world) {
        auto p = engine::Camera::main()->WorldToScreenPoint(world);
        return {p.x, p.y};
    }
    void Press(engine::Vector2 at) {
        engine::Input::QueueMouseMove(at);
        engine::Input::QueueMouseButton(0, true, at);
    }
    void MoveTo(engine::Vector2 at) { engine::Input::QueueMouseMove(at); }
    void Release(engine::Vector2 at) { engine::Input::QueueMouseButton(0, false, at); }

    // 1/32 s frames: a whole number of them makes any time in the tests exactly.
    testing_support::TestWorld tw{1.0f / 32.0f};
    engine::Ref<Level> level;
    engine::Ref<engine::GameObject> trayslot;
    // The tray has slid back off the table.
    bool TrayOut() const {
        return level->groupedIngredients && level->groupedIngredients->transform()->position().z < kTable.z - 4;
    }
    // The cauldron contents registry the stirring step empties.
    std::vector<engine::Ref<engine::GameObject>>& inCauldron = MoveSpoon::objectsInCauldron;
    std::vector<engine::Ref<engine::GameObject>>& toDelete = MoveSpoon::toDelete;
    engine::Ref<engine::GameObject> splashTemplate;
    engine::TemplateRef<> shippedSplash;

    // How many pieces each splash among the spent effects follows.
    std::vector<size_t> Splashes() const {
        std::vector<size_t> out;
        for (auto& go : toDelete)
            if (go)
                if (auto v = go->GetComponent<VertexMeshAtPositions>()) out.push_back(v->positions.size());
        return out;
    }

    // What the stir does at its end: everything registered goes.
    void Stir() {
        for (auto& go : inCauldron)
            if (go) engine::Destroy(go.Get());
        for (auto& go : toDelete)
            if (go) engine::Destroy(go.Get());
        tw.Step();
    }
};

} // namespace kitchen
