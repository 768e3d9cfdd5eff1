#pragma once
// The base of the game-flow singleton: a component found in the scene or made
// on demand, kept across scene loads, that owns the controller of the level
// in play (one at a time: a new controller always replaces the old one).
#include "engine/core/Log.h"
#include "engine/serial/Instantiate.h"
#include "framework/GameController.h"
#include "framework/Singletons.h"
#include "level/LevelAssets.h"

template <typename T> class GameManagerBase : public SingletonCreate<T> {
public:
    engine::Ref<GameController> gameController;

    virtual void StartLevel() = 0;
    virtual void PlayerDied() = 0;
    virtual void RetryLevel() = 0;
    virtual void PlayerRevived() = 0;
    virtual void GoToMainScreen() = 0;

    virtual void CreateGameController() {
        CleanupGameScene();
        engine::Ref<engine::GameObject> controllerObject;
        if (GameController* original = LevelAssets::GameControllerTemplate())
            controllerObject = engine::Instantiate(*original->gameObject());
        // Without the catalogue's template a bare controller still holds whatever level is handed in.
        if (!controllerObject) controllerObject = engine::GameObject::Create("GameController");
        gameController = controllerObject->template GetComponent<GameController>();
        if (!gameController) gameController = controllerObject->template AddComponent<GameController>();
    }

    virtual void CleanupGameScene() {
        if (gameController) engine::Destroy(gameController->gameObject());
        gameController = {};
    }
};
