#pragma once
// On-screen texts bound to saved values. They refresh while enabled whenever
// the save data or the garden inventory changes.
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/serial/Field.h"
#include "engine/ui/Text.h"
#include "framework/CompositeFormat.h"
#include "garden/GardenGrid.h"
#include "framework/Localization.h"
#include "framework/PlayerData.h"

template <typename T> class TextDataDisplayerBase : public engine::Behaviour {
public:
    bool updateOnPlayerDataChanges = true;
    // The values shown, in placeholder order.
    std::vector<T> values;
    // Composite format with {0}, {1} ... for the values.
    std::string formattingText;
    // When set, its text replaces formattingText.
    std::string localizerId;
    engine::Ref<engine::Text> _textComponent;

    bool IsPrefab() const { return false; }

    void VisitFields(engine::FieldVisitor& v) override {
        v("updateOnPlayerDataChanges", updateOnPlayerDataChanges);
        v("values", values);
        v("formattingText", formattingText);
        v("localizerId", localizerId);
        v("_textComponent", _textComponent);
    }

    engine::Ref<engine::Text> textComponent() {
        if (!_textComponent) _textComponent = GetComponent<engine::Text>();
        return _textComponent;
    }

    virtual std::string GetValue(T value) = 0;

    void DataChanged() {
        if (!updateOnPlayerDataChanges) return;
        if (!localizerId.empty()) formattingText = Localization::GetString(localizerId);
        if (formattingText.empty()) {
            SetText(values.empty() ? std::string() : GetValue(values.front()));
        } else if (values.empty()) {
            SetText(formattingText);
        } else {
            std::vector<std::string> shown;
            shown.reserve(values.size());
            for (const T& value : values)
                shown.push_back(GetValue(value));
            SetText(CompositeFormat(formattingText, shown));
        }
    }

    void DataChangedForce() {
        const bool was = updateOnPlayerDataChanges;
        updateOnPlayerDataChanges = true;
        DataChanged();
        updateOnPlayerDataChanges = was;
    }

    void SetText(const std::string& text) {
        if (auto t = textComponent()) t->SetText(text);
    }

    void OnEnable() override {
        // Without values there is nothing to follow: the text keeps what the
        // designer put there.
        if (values.empty()) updateOnPlayerDataChanges = false;
        playerDataHandle = PlayerData::OnValueChanged.AddListener([this] { DataChanged(); });
        inventoryHandle = GardenGrid::Inventory::onInventoryUpdated.AddListener([this] { DataChanged(); });
        DataChanged();
    }

    void OnDisable() override {
        PlayerData::OnValueChanged.RemoveListener(playerDataHandle);
        GardenGrid::Inventory::onInventoryUpdated.RemoveListener(inventoryHandle);
        playerDataHandle = inventoryHandle = 0;
    }

    // Designer time: show the localised format text as it stands.
    void OnValidate() override {
        if (engine::Application::isPlaying()) return;
        if (!localizerId.empty()) formattingText = Localization::GetString(localizerId);
        SetText(formattingText);
    }

private:
    engine::Event<>::Handle playerDataHandle = 0;
    engine::Event<>::Handle inventoryHandle = 0;
};

// Declared outside the class because the base is made from it.
enum class TextDataDisplayerValues { SelectedLevelNumber = 0, Rocks = 1, Wood = 2, ManaCrystals = 3 };

class TextDataDisplayer : public TextDataDisplayerBase<TextDataDisplayerValues> {
public:
    using Values = TextDataDisplayerValues;

    void ForceUpdate() { DataChangedForce(); }
    std::string GetValue(Values value) override;

    // Counts above 10000 are shown in thousands ("15k"), so garden and crystal
    // counters keep their width.
    static std::string ShortCount(int count);
};
