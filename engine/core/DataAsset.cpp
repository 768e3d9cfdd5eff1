/*
 * Resolves data assets by name, trying registered factories first and then the single installed
 * loader.
 */
#include "engine/core/DataAsset.h"

#include <unordered_map>

namespace engine {
namespace {
// Created on first use, so registration also works from static initializers elsewhere.
std::unordered_map<std::string, DataAssets::Factory>& Factories() {
    static std::unordered_map<std::string, DataAssets::Factory> f;
    return f;
}
DataAssets::Loader& CurrentLoader() {
    static DataAssets::Loader loader;
    return loader;
}
} // namespace

void DataAssets::Register(const std::string& name, Factory factory) { Factories()[name] = std::move(factory); }
void DataAssets::Unregister(const std::string& name) { Factories().erase(name); }
void DataAssets::SetLoader(Loader loader) { CurrentLoader() = std::move(loader); }

std::shared_ptr<ScriptableObject> DataAssets::Load(const std::string& name) {
    auto it = Factories().find(name);
    // A registered name ends the search: even if its factory returns null, the loader is not
    // tried.
    if (it != Factories().end()) return it->second();
    if (auto& loader = CurrentLoader()) return loader(name);
    return nullptr;
}

} // namespace engine
