#pragma once
// Steps every enabled animator once per frame, in the animation phase of the
// frame loop, on scaled time (or real time for animators that ask for it).
#include <vector>

#include "engine/core/World.h"

namespace engine {

class Animator;

class AnimationSystem : public EngineSystem {
public:
    static AnimationSystem& Get();

    void Register(Animator* animator);
    void Unregister(Animator* animator);
    size_t animatorCount() const { return animators.size(); }

    const char* systemName() const override { return "Animation"; }
    void Animate() override;

private:
    AnimationSystem();
    std::vector<Animator*> animators;
};

} // namespace engine
