/*
 * Fills a reusable alert box with localised texts, wires its buttons to the caller's actions and
 * runs its opening and closing animations. The shorter Open overloads forward to the longest,
 * which sets labels and listeners and then activates the object, so that OnEnable starts the
 * opening clip. The clips report their ends by message name, and the closing one's end is what
 * hides the box. Both animations raise a shared count that their end events lower, and OnDisable
 * returns whatever is still held.
 */
#include "screens/UI_GenericAlert.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/serial/Field.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/CompositeFormat.h"
#include "framework/SoundManager.h"
#include "screens/CanvasController.h"

BREW_REGISTER_COMPONENT(UI_GenericAlert)

namespace {
// Without params the text skips CompositeFormat altogether, so braces in it appear as written; an
// empty list of params still goes through formatting.
std::string Formatted(const std::string& text, const UI_GenericAlert::Params& params) {
    return params ? CompositeFormat(text, *params) : text;
}

void SetLabel(const engine::Ref<engine::Text>& label, std::string text) {
    if (label) label->SetText(std::move(text));
}

bool HasText(const engine::Ref<engine::Text>& label) {
    return label && !label->text().empty();
}

void Show(const engine::Ref<engine::Button>& button, bool shown) {
    if (button) button->gameObject()->SetActive(shown);
}
} // namespace

void UI_GenericAlert::VisitFields(engine::FieldVisitor& v) {
    v("title", title);
    v("body", body);
    v("btn1", btn1);
    v("btn2", btn2);
    v("btn3", btn3);
    v("closeBtn", closeBtn);
    v("fadeBtn", fadeBtn);
    v("btn1Text", btn1Text);
    v("btn2Text", btn2Text);
    v("btn3Text", btn3Text);
    v("anim", anim);
}

void UI_GenericAlert::Awake() {
    anim = GetComponent<engine::Animator>();
    // The clips' end events, and any button a designer wires to close the box, call these by name.
    RegisterMessage("OpenAnimationComplete", std::function<void()>([this] { OpenAnimationComplete(); }));
    RegisterMessage("CloseAnimationComplete", std::function<void()>([this] { CloseAnimationComplete(); }));
    RegisterMessage("CloseAlert", std::function<void()>([this] { CloseAlert(); }));
}

// The second and third actions are passed as null. Should the alert's text still name a second
// button, that button shows, an error is logged, and pressing it just closes the box because its
// auto-close flag is true.
void UI_GenericAlert::Open(AlertTypes alertType, Action btn1Action, Action cancelAction, bool btn1AutoClose,
                           bool cancelAutoClose, Params titleParams, Params bodyParams, Params btn1Params) {
    Open(alertType, std::move(btn1Action), nullptr, nullptr, std::move(cancelAction), btn1AutoClose, true,
         true, cancelAutoClose, std::move(titleParams), std::move(bodyParams), std::move(btn1Params),
         std::nullopt, std::nullopt);
}

void UI_GenericAlert::Open(AlertTypes alertType, Action btn1Action, Action btn2Action, Action cancelAction,
                           bool btn1AutoClose, bool btn2AutoClose, bool cancelAutoClose, Params titleParams,
                           Params bodyParams, Params btn1Params, Params btn2Params) {
    Open(alertType, std::move(btn1Action), std::move(btn2Action), nullptr, std::move(cancelAction),
         btn1AutoClose, btn2AutoClose, true, cancelAutoClose, std::move(titleParams), std::move(bodyParams),
         std::move(btn1Params), std::move(btn2Params), std::nullopt);
}

void UI_GenericAlert::Open(AlertTypes alertType, Action btn1Action, Action btn2Action, Action btn3Action,
                           Action cancelAction, bool btn1AutoClose, bool btn2AutoClose, bool btn3AutoClose,
                           bool cancelAutoClose, Params titleParams, Params bodyParams, Params btn1Params,
                           Params btn2Params, Params btn3Params) {
    const Localization::LocalizedAlert* alert = Localization::GetAlert(alertType);
    if (!alert) {
        // An empty box with dead buttons would trap the player; better not to show one.
        engine::Log::Warning("UI_GenericAlert: nothing to open for alert id " +
                             std::to_string(static_cast<int>(alertType)));
        return;
    }
    // Copied: the table may be reloaded while the box is up.
    const Localization::LocalizedAlert texts = *alert;

    SetLabel(title, Formatted(texts.header, titleParams));
    SetLabel(body, Formatted(texts.body, bodyParams));

    // The box is reused and button visibility is read back from these labels, so they are emptied
    // first. After a three-button alert, one with a single button text would otherwise keep the
    // old second and third buttons on show.
    SetLabel(btn1Text, "");
    SetLabel(btn2Text, "");
    SetLabel(btn3Text, "");
    if (texts.buttons.size() >= 1) SetLabel(btn1Text, Formatted(texts.buttons[0], btn1Params));
    if (texts.buttons.size() >= 2) SetLabel(btn2Text, Formatted(texts.buttons[1], btn2Params));
    if (texts.buttons.size() >= 3) SetLabel(btn3Text, Formatted(texts.buttons[2], btn3Params));

    // The formatted text decides whether a button shows, not its action; a button whose label
    // reference is missing is hidden too. The first button is left as it is.
    const bool btn2Shown = HasText(btn2Text);
    const bool btn3Shown = HasText(btn3Text);
    Show(btn2, btn2Shown);
    Show(btn3, btn3Shown);
    // Without a cancel action the close button is hidden, but the background stays wired: with
    // cancelAutoClose a tap on it still closes the box.
    Show(closeBtn, static_cast<bool>(cancelAction));

    engine::Ref<UI_GenericAlert> self(this);
    auto clickAction = [self](bool autoClose, Action action) {
        // Closing starts before the action runs. With an animator the box is therefore still
        // active during the action, since it is hidden at the clip's end. With autoClose false,
        // the action or some other caller has to call CloseAlert.
        return [self, autoClose, action] {
            if (autoClose && self) self->CloseAlert();
            if (action) action();
        };
    };
    auto rewire = [](const engine::Ref<engine::Button>& button, std::function<void()> onClick) {
        if (!button) return;
        // Listeners from the previous alert must go, or one press would also run that alert's
        // action.
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener(std::move(onClick));
    };
    rewire(btn1, clickAction(btn1AutoClose, btn1Action));
    rewire(btn2, clickAction(btn2AutoClose, btn2Action));
    rewire(btn3, clickAction(btn3AutoClose, btn3Action));
    rewire(fadeBtn, clickAction(cancelAutoClose, cancelAction));
    rewire(closeBtn, clickAction(cancelAutoClose, cancelAction));

    // A shown button without an action is logged but does not stop the box from opening.
    if ((btn2Shown && !btn2Action) || (btn3Shown && !btn3Action))
        engine::Log::Error("action count does not match btn text count??");

    gameObject()->SetActive(true);
}

void UI_GenericAlert::OnEnable() {
    if (!anim) anim = GetComponent<engine::Animator>();
    // Without an animator no end event would ever lower the count, so the box
    // simply appears and leaves the count alone.
    if (anim) {
        anim->Play("PopupSlideOpen");
        raises.Raise();
    }
    SoundManager::PlaySound("PopupOpen", engine::Vector3(0), 1, 0);
}

void UI_GenericAlert::OnDisable() {
    // Hidden mid-animation: the end event will never come, so give back what
    // the alert raised, or the touch blocker would stay up for good.
    raises.GiveBackAll();
}

void UI_GenericAlert::CloseAlert() {
    if (!anim) anim = GetComponent<engine::Animator>();
    SoundManager::PlaySound("PopupClose", engine::Vector3(0), 1, 0);
    if (anim) {
        anim->Play("PopupSlideClosed");
        raises.Raise();
    } else {
        CloseAnimationComplete();
    }
}

void UI_GenericAlert::OpenAnimationComplete() {
    raises.Lower();
}

void UI_GenericAlert::CloseAnimationComplete() {
    // If closing cut the opening clip short, two raises are held and one end event arrives: this
    // lowers two to one, and the deactivation below triggers OnDisable, which returns the last.
    raises.Lower();
    gameObject()->SetActive(false);
}
