#pragma once
// One entry of a level list: shows a level number and reports taps on it.
#include <functional>

#include "engine/core/Component.h"

class UI_LevelElementBase : public engine::Behaviour {
public:
    virtual void Setup(int levelIdx, std::function<void()> onClicked) = 0;
};
