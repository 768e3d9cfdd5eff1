#include "screens/UI_ElementBase.h"

#include "engine/serial/Field.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/SoundManager.h"
#include "screens/CanvasController.h"

BREW_REGISTER_COMPONENT(UI_Panel)
BREW_REGISTER_COMPONENT(UI_Popup)
BREW_REGISTER_COMPONENT(UI_Overlay)

void UI_ElementBase::VisitFields(engine::FieldVisitor& v) {
    v("animOpenName", animOpenName);
    v("animCloseName", animCloseName);
}

void UI_ElementBase::Awake() {
    anim = GetComponent<engine::Animator>();
    // Screens open and close in real time: a paused level or an advert holds the game's time at 0,
    // and a screen that waited on it would never finish opening (nor let a tap through).
    if (anim) anim->updateMode = engine::AnimatorUpdateMode::UnscaledTime;
    // The clips' end events call these by name.
    RegisterMessage("OpenAnimationComplete", std::function<void()>([this] { OpenAnimationComplete(); }));
    RegisterMessage("CloseAnimationComplete", std::function<void()>([this] { CloseAnimationComplete(); }));
    // Close buttons call it by name.
    RegisterMessage("Close", std::function<void()>([this] { Close(); }));
}

void UI_ElementBase::OnEnable() {
    if (!anim) anim = GetComponent<engine::Animator>();
    if (anim) {
        anim->Play(aOpen());
        raises.Raise();
    } else {
        OpenAnimationComplete();
    }
    SoundManager::PlaySound("PopupOpen", engine::Vector3(0), 1, 0);
}

void UI_ElementBase::OnDisable() {
    // Hidden mid-animation (another screen opened, or a close-all): the end
    // event will never come, so give back what this element raised, or the
    // touch blocker would stay up for good.
    raises.GiveBackAll();
}

void UI_ElementBase::Close() {
    Close(nullptr);
}

void UI_ElementBase::Close(std::function<void()> onComplete) {
    if (!gameObject()->activeInHierarchy()) {
        // A hidden animator never plays, so its end event would never lower the
        // count or run the action: the blocker would stay up for good.
        onAnimationComplete = nullptr;
        if (onComplete) onComplete();
        return;
    }
    onAnimationComplete = std::move(onComplete);
    if (anim) {
        anim->Play(aClose());
        raises.Raise();
    } else {
        CloseAnimationComplete();
    }
    SoundManager::PlaySound("PopupClose", engine::Vector3(0), 1, 0);
}

void UI_ElementBase::OpenAnimationComplete() {
    if (anim) raises.Lower();
}

void UI_ElementBase::CloseAnimationComplete() {
    if (anim) raises.Lower();
    CloseOtherElements();
    if (onAnimationComplete) {
        // Cleared first so the action may start another close of this element.
        auto action = std::move(onAnimationComplete);
        onAnimationComplete = nullptr;
        action();
    }
}

void UI_Panel::CloseOtherElements() {
    CanvasController::Instance()->CloseAllPanels();
}
void UI_Popup::CloseOtherElements() {
    CanvasController::Instance()->CloseAllPopups();
}
void UI_Overlay::CloseOtherElements() {
    CanvasController::Instance()->CloseAllOverlays();
}
