#pragma once
#include <string>

#include "engine/core/Log.h"
#include "engine/serial/Json.h"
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
    // a record (damaged saved data) is logged and the default is used, rather
    // than handing out a half-read record.
    template <typename T> static T GetObject(const std::string& key, const T& defaultValue) {
        const std::string fullKey = FullKey(key);
        const std::string defaultText = engine::ToJson(defaultValue);
        std::string text = engine::SaveStore::GetString(fullKey, defaultText);
        T result{};
        if (engine::FromJson(text, result, fullKey)) return result;
        engine::Log::Error("Saved record " + fullKey + " is unreadable; using its default");
        T fallback{};
        engine::FromJson(defaultText, fallback, fullKey);
        return fallback;
    }

    template <typename T> static void SetObject(const std::string& key, const T& value) {
        engine::SaveStore::SetString(FullKey(key), engine::ToJson(value));
    }
};
