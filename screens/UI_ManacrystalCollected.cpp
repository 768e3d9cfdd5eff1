/*
 * Keeps the counter's text behind the real balance while crystals fly, by subtracting
 * collectedCrystals from what PlayerData reports. PlayCollectionEffect holds the new reward back
 * and starts the burst; the first particle to land starts a count that brings the held-back part
 * to zero. The reward must already be in the balance by then, or the text would dip below the old
 * amount.
 */
#include "screens/UI_ManacrystalCollected.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/serial/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "framework/PlayerData.h"
#include "framework/RoutineHelper.h"
#include "screens/FeedbackManager.h"

BREW_REGISTER_COMPONENT(UI_ManacrystalCollected)

void UI_ManacrystalCollected::VisitFields(engine::FieldVisitor& v) {
    v("text", text);
    v("totalCrystals", totalCrystals);
    v("collectedCrystals", collectedCrystals);
    v("gemsPfx", gemsPfx);
}

void UI_ManacrystalCollected::Start() {
    if (auto canvas = gameObject()->GetComponentInParent<engine::Canvas>())
        caRT = engine::Ref<engine::RectTransform>(canvas->rootCanvas()->rectTransform());
}

void UI_ManacrystalCollected::OnEnable() {
    firstParticleHit = false;
    collectedCrystals = totalCrystals;
    countFrom = totalCrystals;
}

std::string UI_ManacrystalCollected::BalanceText() const {
    return "<sprite=0>" + std::to_string(PlayerData::ManaCrystals() - collectedCrystals);
}

void UI_ManacrystalCollected::PlayCollectionEffect(int amountCollected, const engine::Vector3& worldPos) {
    auto cam = engine::Camera::main();
    if (gemsPfx && cam && caRT) {
        // Viewport 0..1 becomes an offset from the canvas centre: x 0.75 on a width of 1000 gives
        // 750 - 500 = 250.
        const engine::Vector3 vp = cam->WorldToViewportPoint(worldPos);
        const engine::Vector2 size = caRT->rect().size();
        if (auto* rt = engine::RectTransform::Of(gemsPfx->transform().Get()))
            rt->SetAnchoredPosition({vp.x * size.x - size.x * 0.5f, vp.y * size.y - size.y * 0.5f});
    }
    if (gemsPfx) gemsPfx->Play();
    firstParticleHit = false;
    collectedCrystals = amountCollected;
    countFrom = amountCollected;
    if (text) text->SetText(BalanceText());
}

void UI_ManacrystalCollected::OnParticleCollision(engine::GameObject&) {
    FeedbackManager::Scale(gameObject(), 0.55f, 1.0f);
    // Later hits of the same burst only punch the scale; one count runs per burst.
    if (firstParticleHit) return;
    firstParticleHit = true;
    engine::Ref<UI_ManacrystalCollected> self(this);
    // Copied, so a new burst that resets countFrom cannot shift a count already running.
    const int from = countFrom;
    RoutineHelper::Lerp(0.65f, [self, from](float t) {
        if (!self) return;
        // With from 25, halfway gives floor(12.5) = 12 still held back, and t = 1 gives 0.
        self->collectedCrystals = static_cast<int>(std::floor(static_cast<float>(from) * (1.0f - t)));
        if (self->text) self->text->SetText(self->BalanceText());
    });
}
