/*
 * Turns received animation messages into plain strings, so a test can compare their order and
 * arguments with one vector, and parses controller JSON, failing the test with the parser's own
 * error text.
 */
#pragma once
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"

// Records the animation events its object receives, as "Name" or "Name(arg)".
class EventRecorder : public engine::Behaviour {
public:
    std::vector<std::string> calls;
    void Listen(const std::string& message) {
        RegisterMessage(message, [this, message](const std::any& arg) {
            std::string text = message;
            // std::to_string writes six decimals, so 0.5 becomes "0.500000" and is cut to "0.50".
            if (auto* f = std::any_cast<float>(&arg)) text += "(" + std::to_string(*f).substr(0, 4) + ")";
            if (auto* i = std::any_cast<int>(&arg)) text += "(" + std::to_string(*i) + ")";
            if (auto* s = std::any_cast<std::string>(&arg)) text += "(" + *s + ")";
            calls.push_back(text);
        });
    }
};

// A parse failure is recorded without stopping the test, and the null pointer is still returned.
inline std::shared_ptr<engine::AnimatorController> ParseController(const std::string& json) {
    std::string error;
    auto ctrl = engine::AnimatorController::FromJson("test", json, error);
    EXPECT_TRUE(ctrl) << error;
    return ctrl;
}
