/*
 * Turns a std::type_info into a readable name by demangling it through the C++ ABI and caching the
 * result per type, with ClassNameOf cutting the enclosing scopes from that full name.
 */
#include "engine/core/TypeName.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace engine {

std::string FullTypeNameOf(const std::type_info& type) {
    static std::unordered_map<std::type_index, std::string> cache;
    auto it = cache.find(type);
    if (it != cache.end()) return it->second;
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free as the deleter. On failure
    // the raw name is used and cached instead.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                      std::free);
    std::string name = (status == 0 && demangled) ? demangled.get() : type.name();
    cache.emplace(type, name);
    return name;
}

std::string ClassNameOf(const std::type_info& type) {
    std::string full = FullTypeNameOf(type);
    // Template arguments may contain "::" too; only cut the part before them.
    auto angle = full.find('<');
    // In "engine::Pool<game::Item>" the search runs back from the "<" at 12 and finds the "::" at
    // 6, which leaves "Pool<game::Item>".
    auto cut = full.rfind("::", angle == std::string::npos ? std::string::npos : angle);
    return cut == std::string::npos ? full : full.substr(cut + 2);
}

} // namespace engine
