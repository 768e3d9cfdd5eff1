#pragma once
// Toggles that route their value changes to one operation of their own.
#include "engine/core/Component.h"
#include "engine/ui/Button.h"

class ToggleBase : public engine::Behaviour {
public:
    // The toggle component of this object, looked up once.
    engine::Ref<engine::Toggle> toggle();

    void Awake() override;
    virtual void ToggleValue(bool t) = 0;

private:
    engine::Ref<engine::Toggle> _toggle;
};
