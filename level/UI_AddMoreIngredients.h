#pragma once
// Asks, after an ingredient has been stirred in, whether the player wants to
// add more from the group.
#include <functional>

#include "screens/UI_ElementBase.h"

class UI_AddMoreIngredients : public UI_Popup {
public:
    std::function<void()> onConfirm;
    std::function<void()> onCancel;

    void Awake() override;
    // Replaces whatever an earlier question left.
    static void AskIfMoreIngredients(std::function<void()> confirm, std::function<void()> cancel);
    void Confirm();
    void Cancel();
};
