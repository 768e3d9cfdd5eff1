#pragma once
// The open/close protocol every panel, popup and overlay follows: showing plays
// the open clip, closing plays the close clip and, when it ends, hides every
// screen of the same kind and runs the caller's completion action.
#include <functional>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "screens/AnimationCountRaises.h"

class UI_ElementBase : public engine::Behaviour {
public:
    std::string animOpenName;
    std::string defaultAnimOpenName = "PopupSlideOpen";
    std::string animCloseName;
    std::string defaultAnimCloseName = "PopupSlideClosed";
    engine::Ref<engine::Animator> anim;
    std::function<void()> onAnimationComplete;

    const std::string& aOpen() const { return animOpenName.empty() ? defaultAnimOpenName : animOpenName; }
    const std::string& aClose() const { return animCloseName.empty() ? defaultAnimCloseName : animCloseName; }

    void VisitFields(engine::FieldVisitor& visitor) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    virtual void Close();
    virtual void Close(std::function<void()> onComplete);
    virtual void OpenAnimationComplete();
    virtual void CloseAnimationComplete();
    virtual void CloseOtherElements() = 0;

private:
    AnimationCountRaises raises;
};

class UI_Panel : public UI_ElementBase {
public:
    void CloseOtherElements() override;
};

class UI_Popup : public UI_ElementBase {
public:
    void CloseOtherElements() override;
};

class UI_Overlay : public UI_ElementBase {
public:
    void CloseOtherElements() override;
};
