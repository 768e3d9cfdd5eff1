#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"

namespace engine {

// Engine modules (input, physics, animation, rendering…) plug into the frame
// loop through this interface; the core knows nothing else about them.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual const char* systemName() const = 0;     // for logs and the order test
    virtual void BeginFrame() {}                    // input snapshot
    virtual void PhysicsStep(float stepSeconds) {}  // the physics world's step
    virtual void PhysicsContacts() {}               // contact messages
    virtual void Animate() {}                       // animators, particles
    virtual void Draw() {}                          // rendering
    virtual void EndFrame() {}                      // after end-of-frame waits
    virtual void OnObjectDestroyed(GameObject&) {}  // before the object is deleted
    virtual void OnWorldReset() {}
};



// Owns every scene object and runs the frame loop:
//   scene switches → input → physics steps (each: starts, physics-step hooks,
//   world step, contacts, physics-step waits) → starts → frame hooks →
//   next-frame and seconds waits → animation → after-frame hooks →
//   deferred destroys → draw → end-of-frame waits.
class World {
public:
    static World& Get();

    // One frame. The delta is the fixed test delta when set, else real time passed.
    void Step();
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) Step();
    }
    // Tests drive the loop with a fixed frame delta; real time then advances by
    // the same amount unless it is set explicitly.
    void SetFixedFrameDelta(std::optional<float> seconds);
    void SetRealtime(double seconds);
    void AdvanceRealtime(double seconds);

    // Destroys every object (running their hooks), all routines, scenes and time,
    // then tells the engine systems (in their order) and the reset listeners.
    void Reset();
    // Anyone whose state belongs to one run of the world (a test, a restart)
    // listens here to start afresh.
    Event<> onReset;

    // The frame loop's systems, in the order every phase runs them. Only the
    // engine's install list adds them (engine/install/Install.h).
    void AddSystem(EngineSystem* system);
    void RemoveSystem(EngineSystem* system);
    const std::vector<EngineSystem*>& installedSystems() const { return systems; }
    // Called before every call of a system in a frame phase ("BeginFrame",
    // "PhysicsStep", "PhysicsContacts", "Animate", "Draw", "EndFrame"), so a
    // test can record the order the frame runs them in. Empty: no trace.
    using SystemTrace = std::function<void(const char* phase, const EngineSystem& system)>;
    void SetSystemTrace(SystemTrace trace) { systemTrace = std::move(trace); }

    // Components of type T in the loaded scenes, in hierarchy order.
    template <typename T> std::vector<Ref<T>> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<Ref<T>> out;
        if constexpr (std::is_base_of_v<Behaviour, T>) {
            // Behaviours are listed apart: looking one up need not walk every
            // object of a large world. Many finds are put in order by the walk.
            std::vector<Behaviour*> found;
            if (FindFewBehaviours(includeInactive, [](const Behaviour& b) { return dynamic_cast<const T*>(&b) != nullptr; },
                                  found)) {
                for (Behaviour* b : found) out.emplace_back(dynamic_cast<T*>(b));
                return out;
            }
        }
        ForEachObject(includeInactive, [&](GameObject& go) {
            for (auto& c : go.allComponents())
                if (auto* t = dynamic_cast<T*>(c.get()))
                    if (includeInactive || !dynamic_cast<Behaviour*>(c.get()) ||
                        static_cast<Behaviour*>(c.get())->enabled())
                        out.emplace_back(t);
        });
        return out;
    }
    template <typename T> Ref<T> FindObjectOfType(bool includeInactive = false) const {
        auto all = FindObjectsOfType<T>(includeInactive);
        return all.empty() ? Ref<T>() : all.front();
    }
    void ForEachObject(bool includeInactive, const std::function<void(GameObject&)>& fn) const;
    // The behaviours `match` takes, in the loaded scenes (active and enabled
    // unless includeInactive), in hierarchy order; false, with `out` left
    // empty, when more than a few match and the walk of every object orders
    // them more cheaply than their places in the hierarchy would.
    bool FindFewBehaviours(bool includeInactive, bool (*match)(const Behaviour&), std::vector<Behaviour*>& out) const;

    // Broadcasts to every active, enabled behaviour.
    void SendApplicationFocus(bool hasFocus);
    void SendApplicationPause(bool paused);
    void SendApplicationQuit();

    // While held, components added to active objects wait to be created until
    // the outermost scope ends, so a copied hierarchy is complete before its
    // creation hooks run.
    class DeferActivation {
    public:
        DeferActivation();
        ~DeferActivation();
        DeferActivation(const DeferActivation&) = delete;
    };

    size_t objectCount() const { return objects.size(); }
    size_t runningRoutineCount() const;

private:
    // The engine's own entry points: objects, behaviours, routines and scenes
    // call in through these; game code never does.
    friend class GameObject;
    friend class Behaviour;
    friend class Transform;
    friend class SceneManager;
    friend struct WorldInternals;
    friend void Destroy(Object* object);
    friend void DestroyImmediate(Object* object);
    friend void DestroyChildren(Transform& parent, const std::function<bool(const Transform&)>& keep);
    friend void DestroyChildrenImmediate(Transform& parent, const std::function<bool(const Transform&)>& keep);
    friend void DontDestroyOnLoad(GameObject* object);

    void Register(std::unique_ptr<GameObject> go);
    void RegisterBehaviour(Behaviour* b);
    void OnComponentAdded(GameObject& go, Component& c);
    void Activate(GameObject& go, bool value);
    void RequestDestroy(Object* object);
    void DestroyChildren(Transform& parent, const std::function<bool(const Transform&)>& keep, bool now);
    void DestroyNow(Object* object);
    void SetBehaviourEnabled(Behaviour& b, bool value);
    void RunAwake(Behaviour& b);
    // Creation hook if it has not run, then the enable hook if the component is
    // enabled on an active object; queues its start.
    void CreateAndEnable(Behaviour& b);
    void CreateAndEnableAll(GameObject& go);
    RoutineHandle StartRoutine(Behaviour& owner, Routine routine);
    void StopRoutine(const std::shared_ptr<RoutineState>& s);
    void ScheduleWait(RoutineState& s);
    void MoveToScene(GameObject& root, Scene* scene);
    void RemoveRoot(GameObject& go);
    void AddRoot(GameObject& go, Scene* scene);
    Scene* activeScene() const { return active; }
    Scene* dontDestroyScene() const { return keepScene.get(); }
    void QueueSceneLoad(int index, std::shared_ptr<AsyncOperation> op);
    void SwitchScene(int index);

    struct TimeState {
        double time = 0, deltaTime = 0, unscaledTime = 0, unscaledDeltaTime = 0;
        double fixedTime = 0, fixedUnscaledTime = 0, fixedDeltaTime = 0.02;
        double timeScale = 1, maximumDeltaTime = 1.0 / 3.0;
        double accumulator = 0;
        double realtime = 0;
        std::uint64_t frameCount = 0, stepCount = 0;
        bool inFixedStep = false;
        int maxStepsPerFrame = 8;
    };
    TimeState timeState;

    World();
    ~World();
    void RunPendingStarts();
    // The frame hooks, each walking only the behaviours that may answer it.
    void RunFrameHook(int which, void (Behaviour::*hook)(), const char* name);
    void ForgetBehaviour(Behaviour& b);
    void ResumeWaits(std::vector<std::shared_ptr<RoutineState>>& list, WaitKind kind);
    void RunStep(const std::shared_ptr<RoutineState>& s);
    void ProcessDestroys();
    void ProcessSceneLoads();
    void CollectSubtree(GameObject& root, std::vector<GameObject*>& out);
    void DestroyGameObjectNow(GameObject& go);
    void DestroyComponentNow(Component& c);
    void CallHook(Behaviour& b, void (Behaviour::*hook)(), const char* name);
    template <typename Fn> void RunSystems(const char* phase, Fn&& fn);
    void Compact();
    // By index: a system's phase can add a system (a tap that shows the first
    // advert), which must not invalidate the walk.
    template <typename Fn> void ForEachSystem(Fn&& fn) {
        for (size_t i = 0; i < systems.size(); ++i) fn(*systems[i]);
    }

    std::unordered_map<GameObject*, std::unique_ptr<GameObject>> objects;
    std::vector<Behaviour*> behaviours; // null where one was destroyed, until the compaction
    // Per frame hook (fixed, frame, late): the entries of `behaviours` that may
    // answer it, in that order; rebuilt when the list is compacted.
    std::vector<std::size_t> hookWalks[3];
    std::vector<Ref<Behaviour>> pendingStart;
    std::vector<Ref<Object>> pendingDestroy;
    std::vector<EngineSystem*> systems;
    SystemTrace systemTrace;
    bool needsCompact = false;

    std::vector<std::shared_ptr<RoutineState>> waitNextFrame, waitSeconds, waitReal, waitEndOfFrame, waitStep,
        waitUntil;

    std::unique_ptr<Scene> activeSceneStorage;
    Scene* active = nullptr;
    std::unique_ptr<Scene> keepScene;
    struct PendingLoad {
        int index;
        std::shared_ptr<AsyncOperation> op;
        std::uint64_t requestedFrame;
    };
    std::vector<PendingLoad> pendingLoads;

    int deferDepth = 0;
    std::vector<Ref<GameObject>> deferred;

    std::optional<float> fixedFrameDelta;
    bool realtimeManual = false;
    double realtimeOrigin = 0;
    bool realtimeTouched = false;
};

} // namespace engine
