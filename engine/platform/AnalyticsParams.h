#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

// One analytics parameter value: a 32-bit integer, a text or a flag. Each kind
// has its own constructor so a string literal never turns into a bool.
class AnalyticsValue {
public:
    AnalyticsValue(bool b) : value(b) {}
    AnalyticsValue(std::int32_t i) : value(i) {}
    AnalyticsValue(const char* s) : value(std::string(s ? s : "")) {}
    AnalyticsValue(std::string s) : value(std::move(s)) {}
    AnalyticsValue(std::string_view s) : value(std::string(s)) {}

    bool isBool() const { return std::holds_alternative<bool>(value); }
    bool isInt() const { return std::holds_alternative<std::int32_t>(value); }
    bool isString() const { return std::holds_alternative<std::string>(value); }
    bool asBool() const { return std::get<bool>(value); }
    std::int32_t asInt() const { return std::get<std::int32_t>(value); }
    const std::string& asString() const { return std::get<std::string>(value); }

    bool operator==(const AnalyticsValue&) const = default;

private:
    std::variant<bool, std::int32_t, std::string> value;
};

// Parameters of an analytics event, kept in the order they were first set.
class AnalyticsParams {
public:
    using Entry = std::pair<std::string, AnalyticsValue>;

    AnalyticsParams() = default;
    AnalyticsParams(std::initializer_list<Entry> entries);

    // A key set again keeps its place and takes the new value.
    void Set(const std::string& key, AnalyticsValue value);
    const AnalyticsValue* Find(const std::string& key) const;
    bool Contains(const std::string& key) const { return Find(key) != nullptr; }

    std::size_t size() const { return entries.size(); }
    bool empty() const { return entries.empty(); }
    std::vector<Entry>::const_iterator begin() const { return entries.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries.end(); }

    bool operator==(const AnalyticsParams&) const = default;

private:
    std::vector<Entry> entries;
};

} // namespace engine
