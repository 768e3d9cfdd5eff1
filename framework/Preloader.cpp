#include "framework/Preloader.h"

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/Publisher.h"
#include "engine/serial/Field.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/GameManager.h"
#include "framework/RoutineHelper.h"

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
    const float now = engine::Time::time();
    if (now - timeSinceLastDotChange <= 0.3f) return;
    timeSinceLastDotChange = now;
    if (!loadingText) return;
    std::string label = loadingText->text() + ".";
    if (label.size() >= 4 && label.compare(label.size() - 4, 4, "....") == 0) label = "Loading";
    loadingText->SetText(label);
}
