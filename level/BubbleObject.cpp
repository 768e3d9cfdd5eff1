/*
 * Recolours or stops the particle systems found at the last OnEnable, so one added later is left
 * out until the object is enabled again.
 */
#include "level/BubbleObject.h"

#include "engine/serial/TypeRegistry.h"
#include "framework/Extensions.h"

BREW_REGISTER_COMPONENT(BubbleObject)

void BubbleObject::VisitFields(engine::FieldVisitor& v) {
    v("ignoreColor", ignoreColor);
}

void BubbleObject::OnEnable() {
    pfxs = GetComponentsInChildren<engine::ParticleSystem>();
}

void BubbleObject::SetColours(const engine::Color& col) {
    if (ignoreColor) return;
    for (auto& ps : pfxs)
        if (ps) ps->main.startColor = engine::MinMaxGradient(col);
}

void BubbleObject::StopEmission() {
    for (auto& ps : pfxs)
        if (ps) ParticleSystemExstensions::StopEmissionAllParticles(*ps);
}
