/*
 * Init fills the two lists from the text resource, and the static lookups then scan them from the
 * front through Instance(). Without an instance the lookups behave as if the entry were missing.
 */
#include "framework/Localization.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/serial/Json.h"
#include "engine/serial/Resources.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/CompositeFormat.h"

BREW_REGISTER_DATA_ASSET(Localization)

void Localization::Init() {
    if (isInit) return;
    // Set before loading, so a load that fails is not tried again by a later Init.
    isInit = true;
    LoadFromJson();
}

void Localization::LoadFromJson() {
    SaveData data;
    auto text = engine::Resources::LoadText("TextData");
    if (text && engine::FromJson(*text, data, "TextData")) {
        textData = std::move(data.textData);
        alertData = std::move(data.alertData);
    } else {
        // Clearing drops whatever the lists held before, so a failed reload leaves no old texts
        // behind.
        textData.clear();
        alertData.clear();
    }
}

void Localization::SortLists() {
    // Lookups take the first match, and a stable sort keeps entries of equal name in their order,
    // so sorting does not change which one wins. Names compare as strings: "10" comes before "2".
    std::stable_sort(textData.begin(), textData.end(),
                     [](const LocalizedData& a, const LocalizedData& b) { return a.name < b.name; });
    std::stable_sort(alertData.begin(), alertData.end(),
                     [](const LocalizedAlert& a, const LocalizedAlert& b) { return a.name < b.name; });
}

std::string Localization::GetString(const std::string& id) {
    if (Localization* self = Instance()) {
        for (const auto& entry : self->textData) {
            if (entry.name != id) continue;
            if (!entry.text.empty()) return entry.text;
            // The first match decides: if its text is empty, a later entry of the same name is not
            // tried.
            break;
        }
    }
    engine::Log::Info("No text for id: " + id);
    return id;
}

std::string Localization::GetStringFormatted(const std::string& id,
                                             const std::vector<std::string>& strParams) {
    return CompositeFormat(GetString(id), strParams);
}

// The pointer leads into alertData, so it must not be kept across LoadFromJson or SortLists.
const Localization::LocalizedAlert* Localization::GetAlert(AlertTypes id) {
    const std::string name = std::to_string(static_cast<int>(id));
    if (Localization* self = Instance())
        for (const auto& alert : self->alertData)
            if (alert.name == name) return &alert;
    engine::Log::Info("No alert for id: " + name);
    return nullptr;
}
