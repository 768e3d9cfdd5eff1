#pragma once
// Buttons that route their click to one operation of their own, and the link
// button that opens a page of the publisher's in the browser.
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Button.h"

class ButtonBase : public engine::Behaviour {
public:
    // The button component of this object, looked up once.
    engine::Ref<engine::Button> button();

    void Awake() override;
    virtual void OnClick() = 0;

private:
    engine::Ref<engine::Button> _button;
};

class ButtonUrl : public ButtonBase {
public:
    enum class UrlLinks { Terms = 0, PrivacyPolicy = 1 };

    UrlLinks urlToOpen = UrlLinks::Terms;

    void VisitFields(engine::FieldVisitor& visitor) override;
    void OnClick() override;
    // The address of this button's link, from the game settings (may be empty).
    std::string GetUrl() const;

    // Opens url in the browser; an empty one is only reported, naming what it
    // should have been ("the terms of use"). True when the browser was asked.
    static bool OpenAddress(const std::string& url, const std::string& what);
};
