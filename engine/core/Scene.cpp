/*
 * Keeps a process-wide table of scene builders by index and swaps the content of the active scene.
 * LoadScene and LoadSceneAsync queue their request with the World, while LoadSceneImmediate goes
 * straight to SwitchScene. A switch reuses the same Scene object: it destroys the old roots,
 * relabels the scene, then runs the builder.
 */
#include "engine/core/Scene.h"

#include <map>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {
namespace {
struct SceneEntry {
    std::string name;
    std::function<void()> build;
};
// Built on first use, so scenes can be registered from static initialisers in other files.
std::map<int, SceneEntry>& Registry() {
    static std::map<int, SceneEntry> scenes;
    return scenes;
}
} // namespace

void SceneManager::RegisterScene(int index, const std::string& name, std::function<void()> build) {
    Registry()[index] = {name, std::move(build)};
}

bool SceneManager::HasScene(int index) { return Registry().count(index) > 0; }

void SceneManager::LoadScene(int index) {
    if (!HasScene(index)) {
        Log::Error("Scene with build index " + std::to_string(index) + " couldn't be loaded");
        return;
    }
    World::Get().QueueSceneLoad(index, nullptr);
}

void SceneManager::LoadSceneImmediate(int index) {
    if (!HasScene(index)) {
        Log::Error("Scene with build index " + std::to_string(index) + " couldn't be loaded");
        return;
    }
    World::Get().SwitchScene(index);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int index) {
    auto op = std::make_shared<AsyncOperation>();
    op->sceneIndex = index;
    // An unknown index still yields a non-null operation, but it is not queued and is returned
    // with isDone() false.
    if (!HasScene(index)) {
        Log::Error("Scene with build index " + std::to_string(index) + " couldn't be loaded");
        return op;
    }
    World::Get().QueueSceneLoad(index, op);
    return op;
}

Scene* SceneManager::GetActiveScene() { return World::Get().activeScene(); }
Scene* SceneManager::DontDestroyOnLoadScene() { return World::Get().dontDestroyScene(); }

void World::SwitchScene(int index) {
    auto it = Registry().find(index);
    if (it == Registry().end()) return;
    // Unload: every object of the old scene goes, with its hooks.
    std::vector<Ref<GameObject>> roots;
    // The roots are copied as Refs because destroying one may change the list or take another root
    // with it; Get() then gives null and that entry is skipped.
    for (GameObject* r : active->roots) roots.emplace_back(r);
    for (auto& r : roots)
        if (GameObject* go = r.Get()) DestroyGameObjectNow(*go);
    active->roots.clear();
    // The new index and name are in place before the builder runs, so code it calls already sees
    // the new scene's identity.
    active->index = index;
    active->sceneName = it->second.name;
    active->loaded = true;
    auto build = it->second.build; // the builder may register scenes
    if (build) build();
}

} // namespace engine
