#pragma once
// The four ways a long-lived service of the game comes into existence, plus the
// small component bases with designer-time hooks.
#include <memory>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/DataAsset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TemplateSource.h"
#include "engine/core/TypeName.h"
#include "engine/core/World.h"

namespace singleton_detail {
inline const std::string errorMessage = "More than 1 singleton exists: ";
inline bool Verbose() { return engine::Application::isDebugBuild(); }
// The full type name cut at every "." and its last piece taken.
inline std::string WithoutNamespace(const std::string& fullName) {
    auto dot = fullName.rfind('.');
    return dot == std::string::npos ? fullName : fullName.substr(dot + 1);
}
// Keeps the first found, removes the others' whole objects.
template <typename T> void RemoveDuplicates(const std::vector<engine::Ref<T>>& found, const std::string& name) {
    for (size_t i = 1; i < found.size(); ++i)
        if (found[i]) engine::Destroy(found[i]->gameObject());
    engine::Log::Error(errorMessage + name);
}
} // namespace singleton_detail

// A data asset loaded from the resources by its class name.
template <typename T> class SingletonAsset : public engine::ScriptableObject {
public:
    static bool Verbose() { return singleton_detail::Verbose(); }
    static std::string classnameWithoutNamespace() {
        return singleton_detail::WithoutNamespace(engine::ClassNameOf<T>());
    }

    static T* Instance() {
        if (!instance) {
            const std::string name = classnameWithoutNamespace();
            if (engine::Application::isPlaying() && Verbose())
                engine::Log::Info("SingletonAsset: Load " + name + " from the resources");
            auto loaded = std::dynamic_pointer_cast<T>(engine::DataAssets::Load(name));
            if (!loaded) {
                engine::Log::Error("Could not find singleton asset " + name);
                return nullptr;
            }
            instance = loaded;
            instance->Init();
        }
        return instance.get();
    }
    // Forgets the loaded asset (tests and tools).
    static void ResetInstance() { instance.reset(); }

    virtual void Init() = 0;

protected:
    inline static std::shared_ptr<T> instance;
};

// A data asset singleton with a designer-time change hook.
template <typename T> class SingletonAssetCustom : public SingletonAsset<T> {
public:
    virtual void OnValueChanged() = 0;
};

// A component base with a designer-time value-changed hook.
class CustomBehaviour : public engine::Behaviour {
public:
    bool IsPrefab() const { return false; }
    virtual void OnValueChanged() = 0;
    void OnValidate() override { OnValueChanged(); }
};

// A component that saves under a designer-set name, which is also its object's name.
class CustomSaveLoadBehaviour : public engine::Behaviour {
public:
    std::string groupName;
    std::string saveName;

    bool IsPrefab() const { return false; }
    virtual void OnValueChanged() { ValidateSaveName(); }
    virtual void ValidateSaveName() {
        if (saveName.empty()) saveName = gameObject()->name();
        gameObject()->SetName(saveName);
    }
    void OnValidate() override { OnValueChanged(); }
};

namespace singleton_detail {
// The creation hook shared by the component kinds: the first registered wins,
// later ones remove their own object.
template <typename T, typename Base> class ComponentSingleton : public Base {
public:
    static bool Verbose() { return singleton_detail::Verbose(); }
    static std::string classnameWithoutNamespace() {
        return singleton_detail::WithoutNamespace(engine::ClassNameOf<T>());
    }
    static void ResetInstance() { instance.Reset(); }
    // True when this component lost to an earlier instance and is going away.
    bool isDuplicate() const { return duplicate; }

    void Awake() override {
        engine::Ref<T> self = this->template GetComponent<T>();
        if (instance && instance.Get() != self.Get()) {
            engine::Log::Error(errorMessage + engine::FullTypeNameOf(typeid(T)));
            duplicate = true;
            engine::Destroy(this->gameObject());
            return;
        }
        instance = self;
        if (kSurvivesSceneLoads) engine::DontDestroyOnLoad(this->gameObject());
    }

protected:
    static constexpr bool kSurvivesSceneLoads = !std::is_base_of_v<CustomBehaviour, Base>;
    inline static engine::Ref<T> instance;
    bool duplicate = false;
};
} // namespace singleton_detail

// A component found in the scene or made on demand; survives scene loads.
template <typename T> class SingletonCreate : public singleton_detail::ComponentSingleton<T, engine::Behaviour> {
    using Base = singleton_detail::ComponentSingleton<T, engine::Behaviour>;

public:
    static engine::Ref<T> Instance() {
        if (!Base::instance) {
            auto found = engine::World::Get().FindObjectsOfType<T>(false);
            if (found.empty()) {
                const std::string name = Base::classnameWithoutNamespace();
                if (Base::Verbose()) engine::Log::Info("SingletonCreate: Create " + name);
                auto go = engine::GameObject::Create(name);
                // The creation hook runs inside the add and registers the instance.
                auto added = go->AddComponent<T>();
                Base::instance = added;
            } else {
                if (found.size() > 1)
                    singleton_detail::RemoveDuplicates(found, engine::FullTypeNameOf(typeid(T)));
                Base::instance = found.front();
            }
        }
        return Base::instance;
    }
};

// A component found in the scene or made from the template "Singletons/" plus
// its class name; survives scene loads.
template <typename T> class SingletonLoad : public singleton_detail::ComponentSingleton<T, engine::Behaviour> {
    using Base = singleton_detail::ComponentSingleton<T, engine::Behaviour>;

public:
    static engine::Ref<T> Instance() {
        if (!Base::instance) {
            const std::string name = Base::classnameWithoutNamespace();
            auto found = engine::World::Get().FindObjectsOfType<T>(false);
            engine::Ref<T> resolved;
            if (found.size() > 1) {
                singleton_detail::RemoveDuplicates(found, name);
                resolved = found.front();
            } else if (found.size() == 1) {
                resolved = found.front();
            } else {
                const std::string path = "Singletons/" + name;
                if (Base::Verbose()) engine::Log::Info("SingletonLoad: Load " + path);
                auto go = engine::TemplateSource::Instantiate(path);
                if (!go) {
                    engine::Log::Error("Could not find singleton prefab " + path);
                    return {};
                }
                resolved = go->GetComponent<T>();
                go->SetName(name);
                if (!resolved) {
                    // A copy without the component serves nobody; left in the
                    // scene, every later call would add another.
                    engine::Log::Error("Could not find singleton prefab " + path + ": the template has no " + name +
                                       " component");
                    engine::DestroyImmediate(go);
                    return {};
                }
            }
            Base::instance = resolved;
            resolved->Init();
        }
        return Base::instance;
    }

    virtual void Init() = 0;
};

// A component that must be placed in the scene; lives and dies with it.
template <typename T> class SingletonScene : public singleton_detail::ComponentSingleton<T, CustomBehaviour> {
    using Base = singleton_detail::ComponentSingleton<T, CustomBehaviour>;

public:
    static engine::Ref<T> Instance() {
        if (!Base::instance) {
            const std::string type = engine::FullTypeNameOf(typeid(T));
            auto found = engine::World::Get().FindObjectsOfType<T>(true);
            if (found.empty()) {
                engine::Log::Error("Could not find singleton of type: " + type);
                return {};
            }
            if (found.size() > 1)
                singleton_detail::RemoveDuplicates(found, type);
            else if (Base::Verbose())
                engine::Log::Info("SingletonScene: Found " + type + " in the scene");
            Base::instance = found.front();
            // Only components whose creation hook has not run take this message.
            Base::instance->gameObject()->SendMessage("Awake");
        }
        return Base::instance;
    }
};
