/*
 * Connects the toggle to the subclass's ToggleValue.
 */
#include "screens/ToggleBase.h"

engine::Ref<engine::Toggle> ToggleBase::toggle() {
    if (!_toggle) _toggle = GetComponent<engine::Toggle>();
    return _toggle;
}

void ToggleBase::Awake() {
    if (auto t = toggle()) {
        // Listeners attached before Awake are dropped here.
        t->onValueChanged.RemoveAllListeners();
        // The Ref can be tested on each call; a bare this could not.
        engine::Ref<ToggleBase> self(this);
        t->onValueChanged.AddListener([self](bool on) {
            if (self) self->ToggleValue(on);
        });
    }
}
