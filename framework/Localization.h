#pragma once
// The game's texts and alert texts, loaded once from the JSON text resource
// "TextData" and looked up by id. A missing text shows its id, so a gap in
// the data is visible on screen instead of blank.
#include <string>
#include <vector>

#include "engine/serial/Field.h"
#include "framework/Singletons.h"

// Alert ids. None are declared yet; an alert entry is named by the value's
// number in decimal ("0", "1", ...).
enum class AlertTypes : int {};

// The text ids the id generator produced (none beyond the empty one yet).
struct TextIds {
    inline static std::vector<std::string> allIds = {""};
};

class Localization : public SingletonAsset<Localization> {
public:
    struct LocalizedData {
        std::string name;
        // May hold numbered placeholders {0}, {1} ...
        std::string text;
        void VisitFields(engine::FieldVisitor& v) {
            v("name", name);
            v("text", text);
        }
    };

    struct LocalizedAlert {
        // The decimal number of an AlertTypes value.
        std::string name;
        std::string header;
        std::string body;
        std::vector<std::string> buttons;
        void VisitFields(engine::FieldVisitor& v) {
            v("name", name);
            v("header", header);
            v("body", body);
            v("buttons", buttons);
        }
    };

    // The root of the "TextData" resource.
    struct SaveData {
        std::vector<LocalizedData> textData;
        std::vector<LocalizedAlert> alertData;
        void VisitFields(engine::FieldVisitor& v) {
            v("textData", textData);
            v("alertData", alertData);
        }
    };

    std::vector<LocalizedData> textData;
    std::vector<LocalizedAlert> alertData;
    bool isInit = false;
    // Where designers keep the source of the text resource; not read while the game runs.
    std::string localizationJsonPath = "Assets/_Game/Resources/TextData.txt";

    void VisitFields(engine::FieldVisitor& v) {
        v("textData", textData);
        v("alertData", alertData);
        v("isInit", isInit);
        v("localizationJsonPath", localizationJsonPath);
    }

    // Loads the texts once per process; later calls do nothing.
    void Init() override;
    // Reads "TextData"; text that yields no record leaves both lists empty.
    void LoadFromJson();
    // Orders both lists by name (a designer tool).
    void SortLists();

    // The text of the first entry named id; id itself (logged) when there is
    // none or its text is empty.
    static std::string GetString(const std::string& id);
    // GetString with its numbered placeholders filled in; placeholders
    // without a parameter stay as written.
    static std::string GetStringFormatted(const std::string& id, const std::vector<std::string>& strParams);
    // The first alert named after the value's number, or null (logged).
    static const LocalizedAlert* GetAlert(AlertTypes id);
};
