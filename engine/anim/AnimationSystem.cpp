#include "engine/anim/AnimationSystem.h"

#include <algorithm>

#include "engine/anim/internal/AnimDefaults.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

AnimationSystem& AnimationSystem::Get() {
    // Never deleted: the world may still hold the pointer while statics are torn down at exit.
    static AnimationSystem* system = new AnimationSystem();
    return *system;
}

AnimationSystem::AnimationSystem() = default;

void AnimationSystem::Register(Animator* animator) {
    animators.push_back(animator);
}

void AnimationSystem::Unregister(Animator* animator) {
    animators.erase(std::remove(animators.begin(), animators.end(), animator), animators.end());
}

void AnimationSystem::Animate() {
    // Events may add, destroy or switch off animators while we walk.
    std::vector<Ref<Animator>> snapshot(animators.begin(), animators.end());
    for (auto& ref : snapshot) {
        Animator* a = ref.Get();
        if (!a || !a->isActiveAndEnabled() || !a->controller()) continue;
        float dt =
            a->updateMode == AnimatorUpdateMode::UnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
        try {
            a->Advance(dt);
        } catch (const MissingReference& e) {
            // An event handler reached a destroyed object; the rest of the frame goes on.
            Log::Error(std::string("Animator event: ") + e.what());
        }
    }
}

} // namespace engine
