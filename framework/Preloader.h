#pragma once
// Scene 0: picks the device's quality level, starts the publisher's service,
// loads the game scene in the background and shows a three-second bar before
// letting it take over.
#include "engine/core/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class Preloader : public engine::Behaviour {
public:
    engine::Ref<engine::Image> fill;
    engine::Ref<engine::Text> loadingText;
    float timeSinceLastDotChange = 0;

    // Set once the preloader has started; the game scene then skips its own device set-up.
    inline static bool didPreload = false;

    // The bar's length in scaled seconds; the game scene waits for it even when it loaded sooner.
    static constexpr float barSeconds = 3.0f;

    void VisitFields(engine::FieldVisitor& visitor) override;
    void Start() override;
    void Update() override;

private:
    // How many of the steps that read ahead of the game scene have run.
    int warmedUp = 0;
};
