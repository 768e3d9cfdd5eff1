#include "framework/Preloader.h"

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/Publisher.h"
#include "engine/serial/Field.h"
#include "engine/serial/TypeRegistry.h"
#include "engine/storage/KeyValueStore.h"
#include "framework/GameManager.h"
#include "framework/PlayerData.h"
#include "framework/RoutineHelper.h"
#include "garden/GardenReadAhead.h"
#include "level/LevelAssets.h"
#include "level/MeshAssets.h"

BREW_REGISTER_COMPONENT(Preloader)

void Preloader::VisitFields(engine::FieldVisitor& v) {
    v("fill", fill);
    v("loadingText", loadingText);
    v("timeSinceLastDotChange", timeSinceLastDotChange);
}

void Preloader::Start() {
    GameManager::SetQualityByDeviceModel();
    GameManager::SetQualityByOperatingSystem();
    didPreload = true;
    engine::Publisher::Get().Initialize();
    warmedUp = 0;
    if (fill) fill->SetFillAmount(0);

    auto pending = engine::SceneManager::LoadSceneAsync(1);
    if (pending) pending->allowSceneActivation = false;

    // The routine host is created here and lives on into the game scene.
    auto bar = fill;
    RoutineHelper::Lerp(
        barSeconds,
        [bar](float t) {
            if (bar) bar->SetFillAmount(t);
        },
        [pending] {
            if (pending) pending->allowSceneActivation = true;
        });
}

void Preloader::Update() {
    // The game scene's first frame holds every start-up step at once; what
    // it reads anyway is read here while the bar runs, one part a frame: the
    // saved data and (on a thread) the garden world it holds, then the two
    // catalogues that load templates.
    switch (warmedUp) {
    case 0:
        engine::SaveStore::Instance();
        GardenReadAhead::Start(PlayerData::WorldIdx());
        break;
    case 1:
        if (auto* meshes = MeshAssets::Instance()) meshes->Init();
        break;
    case 2:
        if (auto* levels = LevelAssets::Instance()) levels->Init();
        break;
    default:
        break;
    }
    if (warmedUp < 3) ++warmedUp;
    const float now = engine::Time::time();
    if (now - timeSinceLastDotChange <= 0.3f) return;
    timeSinceLastDotChange = now;
    if (!loadingText) return;
    std::string label = loadingText->text() + ".";
    if (label.size() >= 4 && label.compare(label.size() - 4, 4, "....") == 0) label = "Loading";
    loadingText->SetText(label);
}
