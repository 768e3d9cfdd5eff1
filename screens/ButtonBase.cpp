#include "screens/ButtonBase.h"

#include "engine/core/Log.h"
#include "engine/platform/OpenUrl.h"
#include "engine/serial/Field.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/GameSettings.h"

BREW_REGISTER_COMPONENT(ButtonUrl)

namespace {
const char* LinkDescription(ButtonUrl::UrlLinks link) {
    switch (link) {
    case ButtonUrl::UrlLinks::Terms:
        return "the terms of use";
    case ButtonUrl::UrlLinks::PrivacyPolicy:
        return "the privacy policy";
    }
    return "this link";
}
} // namespace

engine::Ref<engine::Button> ButtonBase::button() {
    if (!_button) _button = GetComponent<engine::Button>();
    return _button;
}

void ButtonBase::Awake() {
    if (auto b = button()) {
        // This component is the button's only job; listeners left over from
        // the template would fire alongside it.
        b->onClick.RemoveAllListeners();
        engine::Ref<ButtonBase> self(this);
        b->onClick.AddListener([self] {
            if (self) self->OnClick();
        });
    }
    RegisterMessage("OnClick", std::function<void()>([this] { OnClick(); }));
}

void ButtonUrl::VisitFields(engine::FieldVisitor& v) {
    v("urlToOpen", urlToOpen);
}

std::string ButtonUrl::GetUrl() const {
    switch (urlToOpen) {
    case UrlLinks::Terms:
        return GameSettings::TermsOfUseUrl();
    case UrlLinks::PrivacyPolicy:
        return GameSettings::PrivacyPolicyUrl();
    }
    return {};
}

void ButtonUrl::OnClick() {
    OpenAddress(GetUrl(), LinkDescription(urlToOpen));
}

bool ButtonUrl::OpenAddress(const std::string& url, const std::string& what) {
    // Until the publisher hands over its pages the settings hold no address;
    // opening an empty one would start the browser on nothing.
    if (url.empty()) {
        engine::Log::Warning("No address set for " + what);
        return false;
    }
    return engine::OpenURL(url);
}
