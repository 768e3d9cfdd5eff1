#pragma once
// The crystal counter: crystals fly into it, each hit punches its scale, and
// the first hit counts the shown balance up to the real one.
#include "engine/core/Component.h"
#include "engine/fx/ParticleCollision.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/math/MathTypes.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

class UI_ManacrystalCollected : public engine::Behaviour, public engine::ParticleCollisionReceiver {
public:
    engine::Ref<engine::Text> text;
    // The amount still to count in when the counter is enabled.
    int totalCrystals = 10;
    // The part of the balance not yet shown.
    int collectedCrystals = 10;
    engine::Ref<engine::ParticleSystem> gemsPfx;
    bool firstParticleHit = false;
    engine::Ref<engine::RectTransform> caRT;

    void VisitFields(engine::FieldVisitor& v) override;
    void Start() override;
    void OnEnable() override;
    // A site that has already paid amountCollected: the crystals fly from
    // worldPos and the counter shows the balance before the reward until they land.
    void PlayCollectionEffect(int amountCollected, const engine::Vector3& worldPos);
    // A crystal reached the counter.
    void OnParticleCollision(engine::GameObject& other) override;

    // "<sprite=0>" and the balance less what is still to count.
    std::string BalanceText() const;

private:
    int countFrom = 0;
};
