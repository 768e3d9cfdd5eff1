/*
 * Builds a developer panel by copying a button template and an input template, then shows or hides
 * the copies as one group. Awake decides whether the panel may exist, makes the toggle button,
 * calls the subclass's CreateAllInputs and records the menu in a static list that
 * PressedScreenBoxes reads. The Create functions append what they make to elements, which is how
 * ClickedToggleActive and PressedScreenBoxes find the entries. Number fields pass their text
 * through TryParse and CheckValueChanged, and NumberText turns the current value back into text.
 */
#include "screens/DebugMenuBase.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <system_error>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/serial/Field.h"
#include "engine/serial/Instantiate.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

bool DebugMenuBase::Allowed() {
    return engine::Application::isDebugBuild() || developerMode;
}
void DebugMenuBase::SetDeveloperMode(bool on) {
    developerMode = on;
}

void DebugMenuBase::VisitFields(engine::FieldVisitor& v) {
    v("debugInputTemplate", debugInputTemplate);
    v("debugButtonTemplate", debugButtonTemplate);
    v("debugButton", debugButton);
    v("elements", elements);
    v("isActive", isActive);
    v("isHidden", isHidden);
    v("canvasGroup", canvasGroup);
}

void DebugMenuBase::Awake() {
    // Returning here leaves built false and keeps the menu out of builtMenus, so later code can
    // tell that no entries were made.
    if (!Allowed()) {
        gameObject()->SetActive(false);
        return;
    }
    canvasGroup = GetComponent<engine::CanvasGroup>();
    // Every toggle writes the group's alpha; a menu placed without one would fail at its first tap.
    if (!canvasGroup) canvasGroup = gameObject()->AddComponent<engine::CanvasGroup>();
    // elements is also a visited field, so entries loaded with the object are dropped and the list
    // holds just the copies made below.
    elements.clear();

    if (debugButtonTemplate) {
        // The templates are switched on while copies are taken and off again after
        // CreateAllInputs, so they do not show up as entries themselves.
        debugButtonTemplate->gameObject()->SetActive(true);
        debugButton = CreateButton("Toggle debug menu", [this] { ClickedToggleActive(); });
        // First in the column: the top-left corner of the screen, where players are told to tap.
        if (debugButton) debugButton->transform()->SetAsFirstSibling();
    }
    if (debugInputTemplate) debugInputTemplate->gameObject()->SetActive(true);
    CreateAllInputs();
    if (debugInputTemplate) debugInputTemplate->gameObject()->SetActive(false);
    if (debugButtonTemplate) debugButtonTemplate->gameObject()->SetActive(false);
    built = true;
    builtMenus.push_back(engine::Ref<DebugMenuBase>(this));

    // Starting from false, the toggle call flips isActive to true, so the panel begins expanded
    // and its alpha is set by the same code as a tap. The call is virtual: a subclass's override
    // runs here, after CreateAllInputs has made the entries.
    isActive = false;
    ClickedToggleActive();
}

void DebugMenuBase::OnDestroy() {
    // Dead references are swept out along with this menu. A menu that Awake refused was not added,
    // so nothing matches it.
    std::erase_if(builtMenus, [this](const engine::Ref<DebugMenuBase>& m) { return !m || m.Get() == this; });
}

std::vector<engine::Rect> DebugMenuBase::PressedScreenBoxes() {
    std::vector<engine::Rect> out;
    for (const auto& menu : builtMenus) {
        if (!menu || !menu->isActiveAndEnabled()) continue;
        // A collapsed menu still yields the box of its toggle button, the one element that
        // collapsing leaves active.
        for (const auto& element : menu->elements)
            if (element && element->activeInHierarchy())
                if (auto rt = element->GetComponent<engine::RectTransform>())
                    out.push_back(engine::RectTransformUtility::ScreenRect(rt.Get(), nullptr));
    }
    return out;
}

void DebugMenuBase::ClickedToggleActive() {
    isActive = !isActive;
    // The toggle button is itself in elements; switching it off with the rest would leave nothing
    // to tap to expand the menu again.
    engine::GameObject* own = debugButton ? debugButton->gameObject().Get() : nullptr;
    for (const auto& element : elements)
        if (element && element.Get() != own) element->SetActive(isActive);
    // Alpha drops to 0 in one case: isHidden is set and the menu is collapsed.
    canvasGroup->alpha = !isHidden ? 1.0f : (isActive ? 1.0f : 0.0f);
}

engine::Ref<DebugButton> DebugMenuBase::CreateButton(const std::string& title,
                                                     std::function<void()> onClick) {
    if (!debugButtonTemplate) {
        engine::Log::Error("DebugMenu: no button template for " + title);
        return {};
    }
    auto button = engine::Instantiate(debugButtonTemplate, transform());
    button->Setup(title, std::move(onClick));
    // An entry missing from elements would neither collapse with the menu nor be counted by
    // PressedScreenBoxes.
    elements.push_back(button->gameObject());
    return button;
}

engine::Ref<DebugInput> DebugMenuBase::CopyInputTemplate() {
    if (!debugInputTemplate) return {};
    // Inputs go under the template's own parent, while buttons go under the menu's transform.
    return engine::Instantiate(debugInputTemplate, debugInputTemplate->transform()->parent());
}

// Can be defined here rather than in the header because the int and float CreateInput overloads
// below instantiate it in this file.
template <typename T>
engine::Ref<DebugInput> DebugMenuBase::CreateNumberInput(const std::string& title,
                                                         std::function<void(T)> onChanged,
                                                         std::function<T()> getValue) {
    auto input = CopyInputTemplate();
    if (!input) {
        engine::Log::Error("DebugMenu: no input template for " + title);
        return {};
    }
    // Without getValue the field starts empty, and CheckValueChanged has nothing to put back after
    // text that does not parse.
    const std::string text = getValue ? NumberText(getValue()) : std::string();
    engine::Ref<DebugInput> self = input;
    input->Setup(title, text, [this, self, onChanged, getValue](const std::string& str) {
        T value{};
        const bool parsed = TryParse(str, value);
        CheckValueChanged<T>(parsed, value, self, onChanged, getValue);
    });
    elements.push_back(input->gameObject());
    return input;
}

engine::Ref<DebugInput> DebugMenuBase::CreateInput(const std::string& title,
                                                   std::function<void(int)> onChanged,
                                                   std::function<int()> getValue) {
    return CreateNumberInput<int>(title, std::move(onChanged), std::move(getValue));
}

engine::Ref<DebugInput> DebugMenuBase::CreateInput(const std::string& title,
                                                   std::function<void(float)> onChanged,
                                                   std::function<float()> getValue) {
    return CreateNumberInput<float>(title, std::move(onChanged), std::move(getValue));
}

engine::Ref<DebugInput> DebugMenuBase::CreateInput(const std::string& title,
                                                   std::function<void(const std::string&)> onChanged,
                                                   std::function<std::string()> getValue) {
    auto input = CopyInputTemplate();
    if (!input) {
        engine::Log::Error("DebugMenu: no input template for " + title);
        return {};
    }
    input->Setup(title, getValue ? getValue() : std::string(), [onChanged](const std::string& str) {
        if (onChanged) onChanged(str);
    });
    elements.push_back(input->gameObject());
    return input;
}

std::string DebugMenuBase::NumberText(int value) {
    return std::to_string(value);
}

std::string DebugMenuBase::NumberText(float value) {
    char buffer[64];
    // to_chars ignores the locale, so the decimal sign is the point that TryParse expects. It
    // writes no terminating zero, hence the string built from two pointers.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc()) return std::to_string(value);
    return std::string(buffer, end);
}

namespace {
// The number part of a field's text: blanks around it dropped, a leading '+' too.
bool NumberSpan(const std::string& text, const char*& first, const char*& last) {
    first = text.data();
    last = text.data() + text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(*first)))
        ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(last[-1])))
        --last;
    // std::from_chars takes a leading minus but no plus, so the plus is skipped here. A second
    // sign is refused, since "+-5" would otherwise be passed on as "-5" and parse.
    if (first < last && *first == '+') {
        ++first;
        if (first < last && (*first == '-' || *first == '+')) return false;
    }
    // Blanks alone, or a lone plus, leave an empty span and count as no number.
    return first < last;
}
} // namespace

bool DebugMenuBase::TryParse(const std::string& text, int& value) {
    const char *first, *last;
    if (!NumberSpan(text, first, last)) return false;
    int parsed = 0;
    auto [end, ec] = std::from_chars(first, last, parsed);
    // Both checks are needed: "12abc" converts to 12 without an error but stops before last, and
    // "99999999999" is read to its end but is out of range. value is written after them, so a
    // failure leaves the caller's number as it was.
    if (ec != std::errc() || end != last) return false;
    value = parsed;
    return true;
}

bool DebugMenuBase::TryParse(const std::string& text, float& value) {
    const char *first, *last;
    if (!NumberSpan(text, first, last)) return false;
    float parsed = 0;
    // Exponents are accepted, so "1e3" gives 1000, while "1,5" stops at the comma and is refused
    // in every locale.
    auto [end, ec] = std::from_chars(first, last, parsed);
    if (ec != std::errc() || end != last) return false;
    value = parsed;
    return true;
}
