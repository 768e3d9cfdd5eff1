/*
 * Keeps one pair of callbacks on the popup: asking stores them and opens it, and the Confirm or
 * Cancel message runs the matching one before closing.
 */
#include "level/UI_AddMoreIngredients.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/serial/TypeRegistry.h"
#include "screens/CanvasController.h"

BREW_REGISTER_COMPONENT(UI_AddMoreIngredients)

void UI_AddMoreIngredients::Awake() {
    UI_Popup::Awake();
    RegisterMessage("Confirm", std::function<void()>([this] { Confirm(); }));
    RegisterMessage("Cancel", std::function<void()>([this] { Cancel(); }));
}

void UI_AddMoreIngredients::AskIfMoreIngredients(std::function<void()> confirm, std::function<void()> cancel) {
    engine::Log::Error("Try add more!");
    auto popup = CanvasController::GetPopup<UI_AddMoreIngredients>();
    if (!popup) {
        // Neither callback runs in this case, so the caller gets no answer.
        engine::Log::Warning("UI_AddMoreIngredients: no popup to ask with");
        return;
    }
    // Both are set before the popup opens, so an answer can't reach the callbacks of an earlier
    // question.
    popup->onConfirm = std::move(confirm);
    popup->onCancel = std::move(cancel);
    CanvasController::Open(CanvasController::Popups::AddMoreIngredients);
}

void UI_AddMoreIngredients::Confirm() {
    // The callback may ask again; keep ours from being overwritten mid-call.
    if (auto call = onConfirm) call();
    Close();
}

void UI_AddMoreIngredients::Cancel() {
    if (auto call = onCancel) call();
    Close();
}
