/*
 * Looks up named curves in the one shared asset and hands back copies, so callers cannot change
 * the stored ones.
 */
#include "level/CurveManager.h"

#include "engine/core/Log.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/Extensions.h"

BREW_REGISTER_DATA_ASSET(CurveManager)

engine::AnimationCurve CurveManager::GetCurve(const std::string& curveName) {
    CurveManager* self = Instance();
    if (!self || self->curves.empty()) {
        engine::Log::Error("GetCurve: no curves, \"" + curveName + "\" is a straight line");
        return engine::AnimationCurve::Linear(0, 0, 1, 1);
    }
    for (const auto& c : self->curves)
        if (StringExtensions::EqualsIgnoreCase(c.name, curveName)) return c.curve;
    // The empty list was turned away above, so front() is valid here.
    return self->curves.front().curve;
}

std::vector<std::string> CurveManager::GetCurveNames() {
    std::vector<std::string> names;
    // With no instance the caller gets an empty list.
    if (CurveManager* self = Instance())
        for (const auto& c : self->curves)
            names.push_back(c.name);
    return names;
}
