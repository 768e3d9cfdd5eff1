#pragma once
// The ripple trails under a wand or an ingredient: direct children whose name
// contains "Ripple" emit twice as densely along the distance they travel.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/fx/ParticleSystem.h"

inline void DoubleRippleRate(engine::Transform& t) {
    for (int i = 0; i < t.childCount(); ++i) {
        auto* child = t.GetChildPtr(i)->owner();
        if (child->name().find("Ripple") == std::string::npos) continue;
        if (auto ps = child->GetComponent<engine::ParticleSystem>()) ps->emission.rateOverDistanceMultiplier = 2;
    }
}
