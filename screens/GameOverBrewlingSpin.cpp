/*
 * Sums horizontal drags into a wanted angle, which each update eases towards and applies to the
 * current level's prize.
 */
#include "screens/GameOverBrewlingSpin.h"

#include "engine/math/Quat.h"
#include "engine/render/Screen.h"
#include "engine/serial/TypeRegistry.h"
#include "level/Level.h"

BREW_REGISTER_COMPONENT(GameOverBrewlingSpin)

void GameOverBrewlingSpin::VisitFields(engine::FieldVisitor& v) {
    v("rotationSpeed", rotationSpeed);
}

// Both angles are reset together, so nothing is left to ease when the popup opens again.
void GameOverBrewlingSpin::OnEnable() {
    wantedRotation = 0;
    rotation = 0;
}

void GameOverBrewlingSpin::OnDrag(engine::PointerEventData& eventData) {
    const float height = static_cast<float>(engine::Screen::height());
    // Dividing by screen height makes the turn independent of resolution: at speed 10, a drag of
    // half the height adds 5 degrees.
    if (height > 0) wantedRotation += rotationSpeed * eventData.delta.x / height;
}

void GameOverBrewlingSpin::Update() {
    // From 0 towards 10 this gives 5, 7.5, 8.75.
    rotation += (wantedRotation - rotation) * 0.5f;
    if (Level::current && Level::current->prizeAnim)
        Level::current->prizeAnim->transform()->SetRotation(engine::Euler(0, rotation, 0));
}
