#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class GameObject;

// A loaded scene: its root objects in order.
class Scene {
public:
    int buildIndex() const { return index; }
    const std::string& name() const { return sceneName; }
    bool isLoaded() const { return loaded; }
    std::vector<Ref<GameObject>> GetRootGameObjects() const;
    int rootCount() const { return static_cast<int>(roots.size()); }

private:
    friend class World;
    friend class SceneManager;
    friend class GameObject;
    friend class Transform;
    int index = -1;
    std::string sceneName;
    bool loaded = false;
    std::vector<GameObject*> roots;
};

// The state of a scene loaded in the background.
class AsyncOperation {
public:
    float progress() const { return progressValue; }
    bool isDone() const { return done; }
    bool allowSceneActivation = true;
    // Called once the scene has been activated.
    std::function<void()> completed;

private:
    friend class SceneManager;
    friend class World;
    int sceneIndex = -1;
    float progressValue = 0;
    bool done = false;
};

class SceneManager {
public:
    // A scene is a function that builds its objects; index is its build index.
    static void RegisterScene(int index, const std::string& name, std::function<void()> build);
    static bool HasScene(int index);
    // Replaces the loaded scene at the start of the next frame. Objects kept with
    // DontDestroyOnLoad stay.
    static void LoadScene(int index);
    // Replaces the loaded scene now (start-up and tests).
    static void LoadSceneImmediate(int index);
    // Loads in the background; the switch waits until allowSceneActivation is true.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int index);
    static Scene* GetActiveScene();
    static Scene* DontDestroyOnLoadScene();
};

} // namespace engine
