#pragma once
// The generic alert box: a header, a body and up to three buttons, with texts
// from the localisation table and the caller's actions on the buttons.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "framework/Localization.h"
#include "screens/AnimationCountRaises.h"

class UI_GenericAlert : public engine::Behaviour {
public:
    using Action = std::function<void()>;
    // Parameters for numbered placeholders; empty (no value) shows the text as written.
    using Params = std::optional<std::vector<std::string>>;

    struct AlertData {
        std::string title;
        std::string body;
        std::string btn1;
        std::string btn2;
        std::string btn3;

        AlertData() = default;
        AlertData(std::string title, std::string body, std::string btn1, std::string btn2, std::string btn3)
            : title(std::move(title)), body(std::move(body)), btn1(std::move(btn1)), btn2(std::move(btn2)),
              btn3(std::move(btn3)) {}
    };

    engine::Ref<engine::Text> title;
    engine::Ref<engine::Text> body;
    engine::Ref<engine::Button> btn1;
    engine::Ref<engine::Button> btn2;
    engine::Ref<engine::Button> btn3;
    engine::Ref<engine::Button> closeBtn;
    // The dimmed full-screen background; a tap on it counts as cancel.
    engine::Ref<engine::Button> fadeBtn;
    engine::Ref<engine::Text> btn1Text;
    engine::Ref<engine::Text> btn2Text;
    engine::Ref<engine::Text> btn3Text;
    engine::Ref<engine::Animator> anim;

    void VisitFields(engine::FieldVisitor& visitor) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void Open(AlertTypes alertType, Action btn1Action, Action cancelAction, bool btn1AutoClose,
              bool cancelAutoClose, Params titleParams, Params bodyParams, Params btn1Params);
    void Open(AlertTypes alertType, Action btn1Action, Action btn2Action, Action cancelAction,
              bool btn1AutoClose, bool btn2AutoClose, bool cancelAutoClose, Params titleParams,
              Params bodyParams, Params btn1Params, Params btn2Params);
    void Open(AlertTypes alertType, Action btn1Action, Action btn2Action, Action btn3Action,
              Action cancelAction, bool btn1AutoClose, bool btn2AutoClose, bool btn3AutoClose,
              bool cancelAutoClose, Params titleParams, Params bodyParams, Params btn1Params,
              Params btn2Params, Params btn3Params);

    virtual void CloseAlert();
    virtual void OpenAnimationComplete();
    virtual void CloseAnimationComplete();

private:
    AnimationCountRaises raises;
};
