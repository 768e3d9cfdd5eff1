#pragma once
// A screen animator for tests: an idle default state and open and close states
// whose clips report their end by name, as the screens' own clips do, so an
// open or close really takes a few frames.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"

inline std::shared_ptr<engine::AnimatorController>
TestScreenAnimator(float clipLength, std::vector<std::pair<std::string, std::string>> states = {
                                         {"PopupSlideOpen", "OpenAnimationComplete"},
                                         {"PopupSlideClosed", "CloseAnimationComplete"}}) {
    auto ctrl = std::make_shared<engine::AnimatorController>("Screen");
    engine::AnimatorLayer layer;
    engine::AnimatorState idle;
    idle.name = "Idle";
    layer.states.push_back(idle);
    for (const auto& [state, event] : states) {
        auto clip = std::make_shared<engine::AnimationClip>(state, clipLength, false);
        clip->AddEvent(clipLength, event);
        engine::AnimatorState s;
        s.name = state;
        s.clip = clip;
        layer.states.push_back(s);
    }
    layer.defaultState = "Idle";
    ctrl->layers.push_back(layer);
    ctrl->Finish();
    return ctrl;
}
