#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/serial/Json.h"
#include "engine/storage/KeepAside.h"
#include "engine/storage/KeyValueStore.h"

// The typed layer over the game's key-value store. Every key given here is
// stored under "PlayerData:" + key; flags are the integers 1 and 0, and
// records are their JSON text.
class PlayerDataUtil {
public:
    static constexpr const char* prefix = "PlayerData:";

    static std::string FullKey(const std::string& key) { return prefix + key; }

    static int GetInt(const std::string& key, int defaultValue);
    static void SetInt(const std::string& key, int value);
    // True only when the stored integer is exactly 1; the default obeys the
    // same rule, being passed on as 1 or 0.
    static bool GetBool(const std::string& key, bool defaultValue);
    static void SetBool(const std::string& key, bool value);
    static std::string GetString(const std::string& key, const std::string& defaultValue);
    static void SetString(const std::string& key, const std::string& value);
    static float GetFloat(const std::string& key, float defaultValue);
    static void SetFloat(const std::string& key, float value);

    // A new record read from the stored JSON text, or from the JSON text of
    // defaultValue when the key is absent, so the caller always gets a fresh
    // copy and never defaultValue itself. Stored text that no longer reads as
    // a record (damaged saved data) is kept aside under the key followed by
    // "Damaged" before anything can be written over it, and the default comes
    // back with its list made of the entries that still read (a list cut
    // short keeps those before the cut), or as it is when none does; one
    // line says so.
    template <typename T> static T GetObject(const std::string& key, const T& defaultValue) {
        const std::string fullKey = FullKey(key);
        const std::string defaultText = engine::ToJson(defaultValue);
        std::string text = engine::SaveStore::GetString(fullKey, defaultText);
        T result{};
        // A list record that reads but has lost its list's member (misspelt,
        // or a record of other members only) would read as an empty list and
        // be written over as one: it is damaged too.
        const std::string member = ListMember(defaultText);
        const bool reads = engine::FromJson(text, result, fullKey);
        // Only a text that reads as the empty default can have lost its list:
        // the member is looked for then, not at every read of a list in use.
        const bool listLost = reads && !member.empty() && text != defaultText &&
                              engine::ToJson(result) == defaultText && !HasMember(text, member);
        if (reads && !listLost) return result;
        const std::string keptUnder = KeepDamaged(key, text);
        // Each entry is tried on its own in a record of one entry.
        const auto entries = ListEntries(text, member);
        std::string kept;
        std::size_t keptCount = 0;
        for (const auto& entry : entries) {
            T one{};
            if (!ReadsAs(ListText(member, entry), &one, engine::FieldTypeOf<T>())) continue;
            kept += (keptCount++ ? "," : "") + std::string(entry);
        }
        // The default with its list made of the entries kept; the default as
        // it is when none was.
        T salvaged{};
        ReadsAs(defaultText, &salvaged, engine::FieldTypeOf<T>());
        if (keptCount > 0) {
            T withKept = salvaged;
            if (ReadsAs(ListText(member, kept), &withKept, engine::FieldTypeOf<T>())) salvaged = std::move(withKept);
            else keptCount = 0;
        }
        SayDamagedOnce(text, "Saved record " + fullKey +
                                 (listLost ? " has no \"" + member + "\" list" : " is unreadable") +
                                 "; its text is kept under \"" + FullKey(keptUnder) + "\"; " +
                                 std::to_string(keptCount) + " of its entries still read");
        return salvaged;
    }

    // Where the first damaged saved text of that key is kept aside.
    static std::string DamagedKey(const std::string& key) { return key + "Damaged"; }
    // How many damaged texts of one key are kept: under DamagedKey, then under
    // it followed by 2, 3 and on.
    static constexpr int kDamagedCopies = engine::kKeptAsideCopies;
    // Keeps the text aside under DamagedKey(key) (see KeepAside); returns the key it is under.
    static std::string KeepDamaged(const std::string& key, const std::string& text) {
        return KeepAside(DamagedKey(key), text);
    }
    // Keeps the text under `name` as engine::KeepAside keeps it: the first
    // damages and the latest, each cut to a bounded size. Returns the key
    // (without the prefix) that holds it.
    static std::string KeepAside(const std::string& name, const std::string& text);

    template <typename T> static void SetObject(const std::string& key, const T& value) {
        engine::SaveStore::SetString(FullKey(key), engine::ToJson(value));
    }

private:
    // The name of the first member of a record's text when it holds a list, else empty.
    static std::string ListMember(const std::string& recordText);
    // The whole entries of that list in a text that need not parse, each as its own text.
    static std::vector<std::string_view> ListEntries(std::string_view text, const std::string& member);
    static std::string ListText(const std::string& member, std::string_view entries) {
        return "{\"" + member + "\":[" + std::string(entries) + "]}";
    }
    // Lists read again and again (the unlocked ingredients at every look) say
    // a damage they hold once, not at every read.
    static void SayDamagedOnce(const std::string& text, const std::string& line);
    // Whether the text is a JSON object with that member (a text that does not
    // parse answers true: the reader's own failure says what is wrong).
    static bool HasMember(const std::string& text, const std::string& member);
    // Reads without a log line: the caller counts what did not read.
    static bool ReadsAs(const std::string& text, void* value, const engine::FieldType& type);
};
