#pragma once
// The world-space panel over the portal and a gem rock being mined: the
// repair price with its buy button, and the video button ("FREE" beside the
// greyed price, "SKIP" alone).
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"

class GardenPOI;

class UpgradePortalCanvas : public engine::Behaviour {
public:
    engine::Ref<engine::Text> buyText, restoreText, skipText;
    engine::Ref<engine::Canvas> canvas;
    engine::Ref<engine::GameObject> buyBtn, rvBtn;

    void VisitFields(engine::FieldVisitor& v) override;
    void Awake() override;

    void SetupRV(bool showBuy);
    void SetupBuy(int rocks, int wood, int crystals, bool canAfford);
    // Wood, then a blank and rock, then crystals, each after its sprite.
    static std::string PriceText(int rocks, int wood, int crystals);

    // A copy of the catalogue's panel over the site, facing as the garden shot
    // looks; none without a template.
    static engine::Ref<UpgradePortalCanvas> Create(GardenPOI& site);
};
