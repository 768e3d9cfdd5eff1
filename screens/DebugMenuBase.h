#pragma once
// A developer panel built at run time: a column of buttons and number fields
// copied from two template objects, behind a toggle button that expands and
// collapses it. Subclasses choose the entries in CreateAllInputs.
//
// It edits saved data, so it only exists in debug builds and in runs started
// with the developer option; anywhere else it switches its object off at
// creation and builds nothing.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/Geometry.h"
#include "engine/ui/CanvasGroup.h"
#include "screens/DebugButton.h"
#include "screens/DebugInput.h"

class DebugMenuBase : public engine::Behaviour {
public:
    engine::Ref<DebugInput> debugInputTemplate;
    // Without it the menu has no toggle button and no button entries.
    engine::Ref<DebugButton> debugButtonTemplate;
    engine::Ref<DebugButton> debugButton;
    // Every entry made, toggle button included, in order of creation.
    std::vector<engine::Ref<engine::GameObject>> elements;
    bool isActive = true;
    // Transparent while collapsed.
    bool isHidden = false;
    engine::Ref<engine::CanvasGroup> canvasGroup;

    // Debug builds, or the developer option of the app.
    static bool Allowed();
    static void SetDeveloperMode(bool on);
    static bool DeveloperMode() { return developerMode; }

    // The screen boxes (pixels, y up) of the entries of every built menu now
    // showing, toggle button included: each takes the presses that land on
    // it, seen or not, so what the garden draws for pressing keeps off them.
    static std::vector<engine::Rect> PressedScreenBoxes();

    void VisitFields(engine::FieldVisitor& visitor) override;
    void Awake() override;
    void OnDestroy() override;
    virtual void CreateAllInputs() = 0;
    virtual void ClickedToggleActive();

    engine::Ref<DebugButton> CreateButton(const std::string& title, std::function<void()> onClick);
    engine::Ref<DebugInput> CreateInput(const std::string& title, std::function<void(int)> onChanged,
                                        std::function<int()> getValue);
    engine::Ref<DebugInput> CreateInput(const std::string& title, std::function<void(float)> onChanged,
                                        std::function<float()> getValue);
    engine::Ref<DebugInput> CreateInput(const std::string& title,
                                        std::function<void(const std::string&)> onChanged,
                                        std::function<std::string()> getValue);

    // A parsed edit goes to onChanged; anything else is replaced by the current
    // value, so a field never keeps text that does not parse.
    template <typename T>
    void CheckValueChanged(bool b, T i, const engine::Ref<DebugInput>& dbgInput,
                           const std::function<void(T)>& onChanged, const std::function<T()>& getValue) {
        if (b) {
            if (onChanged) onChanged(i);
            return;
        }
        if (dbgInput && getValue) dbgInput->OnValueChanged(NumberText(getValue()));
    }

    static std::string NumberText(int value);
    // The shortest text that reads back as the same float ("1.5", not "1.500000").
    static std::string NumberText(float value);
    // Whole text, surrounding blanks allowed, an optional sign.
    static bool TryParse(const std::string& text, int& value);
    static bool TryParse(const std::string& text, float& value);

protected:
    // False when creation found the menu not allowed and built nothing.
    bool built = false;

private:
    template <typename T>
    engine::Ref<DebugInput> CreateNumberInput(const std::string& title, std::function<void(T)> onChanged,
                                              std::function<T()> getValue);
    engine::Ref<DebugInput> CopyInputTemplate();

    inline static bool developerMode = false;
    inline static std::vector<engine::Ref<DebugMenuBase>> builtMenus;
};
