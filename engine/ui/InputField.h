#pragma once
// A one-line (or multi-line) text field: a tap focuses it, typed characters
// go in, Backspace removes the last one, Return (single line) ends editing.
#include <string>

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine {

class InputField : public Selectable, public IPointerClickHandler {
public:
    // Shows the text; its own text is kept in step.
    Ref<Text> textComponent;
    // Shown while the text is empty.
    Ref<Graphic> placeholder;
    int characterLimit = 0; // 0: no limit
    bool multiLine = false;
    // Raised whenever the text changes, by typing or by SetText.
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;

    const std::string& text() const { return value; }
    void SetText(const std::string& text);
    void SetTextWithoutNotify(const std::string& text);
    void VisitFields(FieldVisitor& visitor) override;

    bool isFocused() const { return focused; }
    void ActivateInputField();
    void DeactivateInputField();

    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnPointerClick(PointerEventData& e) override;

private:
    void Apply(std::string text, bool notify);
    std::string value;
    bool focused = false;
};

} // namespace engine
