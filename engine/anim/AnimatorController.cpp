/*
 * Looks up states and parameters by scanning their lists in order, so the first match wins, and
 * keeps one process-wide table of controllers by name. Load serves from that table and falls back
 * to reading and parsing text, storing the result there. Finish has to run before a lookup by
 * hash, since that compares the stored nameHash.
 */
#include "engine/anim/AnimatorController.h"

#include <map>

#include "engine/anim/internal/AnimDefaults.h"
#include "engine/core/Hash.h"
#include "engine/core/Log.h"

namespace engine {

int AnimatorStringToHash(const std::string& name) {
    // Large unsigned hashes come out negative, so a negative value is still a valid hash.
    return static_cast<int>(Fnv1a<std::uint32_t>(name));
}

int AnimatorLayer::FindState(const std::string& stateName) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) return static_cast<int>(i);
    return -1;
}

int AnimatorLayer::FindState(int hash) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].nameHash == hash) return static_cast<int>(i);
    return -1;
}

AnimatorController::AnimatorController(std::string name) {
    SetName(std::move(name));
}

const AnimatorParameter* AnimatorController::FindParameter(const std::string& name) const {
    for (auto& p : parameters)
        if (p.name == name) return &p;
    return nullptr;
}

// Run this again after adding or renaming states, or their hashes go stale. A default state
// already named is kept.
void AnimatorController::Finish() {
    for (auto& layer : layers) {
        for (auto& s : layer.states)
            s.nameHash = AnimatorStringToHash(s.name);
        if (layer.defaultState.empty() && !layer.states.empty())
            layer.defaultState = layer.states.front().name;
    }
}

namespace {
struct ControllerStore {
    std::map<std::string, std::shared_ptr<AnimatorController>> byName;
    AnimatorController::TextSource source;
};
ControllerStore& Store() {
    static ControllerStore store;
    return store;
}
} // namespace

void AnimatorController::Register(const std::string& name, std::shared_ptr<AnimatorController> controller) {
    Store().byName[name] = std::move(controller);
}

// Failures are not stored, so the next call for that name reads the text and logs again.
std::shared_ptr<AnimatorController> AnimatorController::Load(const std::string& name) {
    auto& store = Store();
    if (auto it = store.byName.find(name); it != store.byName.end()) return it->second;
    auto text = store.source ? store.source(name) : anim_detail::ReadControllerText(name);
    if (!text) {
        Log::Warning("AnimatorController: no controller named " + name);
        return nullptr;
    }
    std::string error;
    auto ctrl = FromJson(name, *text, error);
    if (!ctrl) {
        Log::Error("AnimatorController " + name + ": " + error);
        return nullptr;
    }
    // Kept so every animator that asks for it shares one controller.
    store.byName[name] = ctrl;
    return ctrl;
}

void AnimatorController::SetTextSource(TextSource source) {
    Store().source = std::move(source);
}

// The text source stays set, and animators holding a controller keep it alive.
void AnimatorController::ClearRegistry() {
    Store().byName.clear();
}

} // namespace engine
