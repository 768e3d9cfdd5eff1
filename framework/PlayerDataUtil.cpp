/*
 * Numbers, flags and strings go to the save store under their prefixed keys. The other functions
 * serve GetObject when saved text is damaged: ListMember takes the list's name from the default's
 * text, HasMember tells whether the saved text still carries it, and ListEntries cuts the list
 * into pieces that ReadsAs tries one at a time. KeepAside stores the damaged text before that
 * salvage starts, and SayDamagedOnce reports the outcome.
 */
#include "framework/PlayerDataUtil.h"

#include <functional>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

int PlayerDataUtil::GetInt(const std::string& key, int defaultValue) {
    return engine::SaveStore::GetInt(FullKey(key), defaultValue);
}

void PlayerDataUtil::SetInt(const std::string& key, int value) {
    engine::SaveStore::SetInt(FullKey(key), value);
}

bool PlayerDataUtil::GetBool(const std::string& key, bool defaultValue) {
    return engine::SaveStore::GetInt(FullKey(key), defaultValue ? 1 : 0) == 1;
}

void PlayerDataUtil::SetBool(const std::string& key, bool value) {
    engine::SaveStore::SetInt(FullKey(key), value ? 1 : 0);
}

std::string PlayerDataUtil::GetString(const std::string& key, const std::string& defaultValue) {
    return engine::SaveStore::GetString(FullKey(key), defaultValue);
}

void PlayerDataUtil::SetString(const std::string& key, const std::string& value) {
    engine::SaveStore::SetString(FullKey(key), value);
}

float PlayerDataUtil::GetFloat(const std::string& key, float defaultValue) {
    return engine::SaveStore::GetFloat(FullKey(key), defaultValue);
}

void PlayerDataUtil::SetFloat(const std::string& key, float value) {
    engine::SaveStore::SetFloat(FullKey(key), value);
}

std::string PlayerDataUtil::KeepAside(const std::string& name, const std::string& text) {
    // The store works with full keys, so the 11 characters of the prefix are cut from the returned
    // one: "PlayerData:BagDamaged" comes back as "BagDamaged".
    return engine::KeepAside(engine::SaveStore::Instance(), FullKey(name), text).substr(FullKey("").size());
}

void PlayerDataUtil::SayDamagedOnce(const std::string& text, const std::string& line) {
    static std::set<std::pair<std::string, std::size_t>> said;
    // emplace succeeds only for a new pair, so the same line is logged again only if the damaged
    // text has changed. The set lasts for the whole run and holds a hash in place of the text.
    if (said.emplace(line, std::hash<std::string>{}(text)).second) engine::Log::Error(line);
}

bool PlayerDataUtil::HasMember(const std::string& text, const std::string& member) {
    // Only the top level is kept: a list of thousands is scanned, not built.
    const auto topLevel = [](int depth, nlohmann::json::parse_event_t, nlohmann::json&) { return depth <= 1; };
    const auto j = nlohmann::json::parse(text, topLevel, false);
    // Text that does not parse, or is no object, gives true here. Members of nested objects do not
    // count: in {"a":[{"b":1}]} only "a" is found.
    return !j.is_object() || j.contains(member);
}

std::string PlayerDataUtil::ListMember(const std::string& recordText) {
    // A record written by ToJson: {"name":[...
    if (recordText.rfind("{\"", 0) != 0) return "";
    const std::size_t end = recordText.find("\":[", 2);
    // The first quote after the name's start must be the one before :[, so the list has to come
    // first. {"items":[1]} gives "items", while {"n":1,"items":[]} gives an empty name.
    if (end == std::string::npos || recordText.find('"', 2) != end) return "";
    return recordText.substr(2, end - 2);
}

// The returned views point into text, which must outlive them.
std::vector<std::string_view> PlayerDataUtil::ListEntries(std::string_view text, const std::string& member) {
    std::vector<std::string_view> entries;
    if (member.empty()) return entries;
    const std::string name = "\"" + member + "\"";
    std::size_t at = text.find(name);
    if (at == std::string_view::npos) return entries;
    at += name.size();
    auto skipSpace = [&] {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\n' || text[at] == '\r' || text[at] == '\t'))
            ++at;
    };
    skipSpace();
    if (at >= text.size() || text[at] != ':') return entries;
    ++at;
    skipSpace();
    if (at >= text.size() || text[at] != '[') return entries;
    ++at;
    while (true) {
        skipSpace();
        if (at >= text.size() || text[at] == ']') return entries;
        const std::size_t start = at;
        // Depth counts both kinds of bracket, so only a comma or ] outside nested values ends an
        // entry. From [{"a":"],"},2 the first entry is {"a":"],"}, and the 2 is dropped because
        // nothing closes it.
        int depth = 0;
        bool inString = false;
        for (; at < text.size(); ++at) {
            const char c = text[at];
            if (inString) {
                // Skips the escaped character, so \" does not end the string. This can carry the
                // position past the end of the text, which the >= test after the loop allows for.
                if (c == '\\') ++at;
                else if (c == '"') inString = false;
                continue;
            }
            if (c == '"') inString = true;
            else if (c == '[' || c == '{') ++depth;
            else if ((c == ']' || c == '}') && depth > 0) --depth;
            else if (depth == 0 && (c == ',' || c == ']')) break;
        }
        // An entry the text ends in the middle of is not whole.
        if (at >= text.size()) return entries;
        entries.push_back(text.substr(start, at - start));
        if (text[at] == ',') ++at;
    }
}

bool PlayerDataUtil::ReadsAs(const std::string& text, void* value, const engine::FieldType& type) {
    // value carries no type of its own, so it must point to an object of the type that the type
    // argument describes.
    engine::JsonReader reader{"saved record entry"};
    return engine::ReadText(text, value, type, reader);
}
