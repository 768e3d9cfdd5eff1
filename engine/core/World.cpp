/*
 * Runs the world of game objects: it owns them, calls the hooks of their behaviours, resumes their
 * coroutines and carries out destroys, scene loads and resets. Step drives one frame in a fixed
 * order: scene loads, time, physics steps, Update, waiting routines, animation, LateUpdate,
 * destroys, drawing and end-of-frame waits. Behaviours sit in one list and are addressed by slot;
 * the frame hooks walk lists of slots, so a destroyed behaviour only leaves an empty slot until
 * Compact renumbers them. Hooks may destroy, create or switch off objects at any point, so code
 * that calls them works on snapshots of checked references (Ref) and tests these again after each
 * hook.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/TypeName.h"

namespace engine {
namespace {
// The steady clock does not jump when the system time is changed, and its zero point is arbitrary,
// so only differences from realtimeOrigin mean anything.
double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

World& World::Get() {
    // Built at the first call, so the constructor runs no earlier than the first use of the world.
    static World world;
    return world;
}

World::World() {
    activeSceneStorage = std::make_unique<Scene>();
    activeSceneStorage->sceneName = "Untitled";
    activeSceneStorage->loaded = true;
    // A plain pointer into the storage above. Reset empties this same scene in place, so the
    // pointer stays good.
    active = activeSceneStorage.get();
    keepScene = std::make_unique<Scene>();
    keepScene->sceneName = "DontDestroyOnLoad";
    keepScene->loaded = true;
    realtimeOrigin = SteadySeconds();
}

World::~World() = default;

// ---------------------------------------------------------------- objects

void World::Register(std::unique_ptr<GameObject> go) {
    // The raw pointer is taken before the move, as it is both the map's key and the way to reach
    // the object afterwards.
    GameObject* raw = go.get();
    objects.emplace(raw, std::move(go));
    AddRoot(*raw, active);
    raw->isActiveInHierarchy = raw->isActiveSelf;
}

// Appends the object as the scene's last root and moves its whole subtree there. It does not take
// the object out of an earlier root list; RemoveRoot does that.
void World::AddRoot(GameObject& go, Scene* scene) {
    scene->roots.push_back(&go);
    MoveToScene(go, scene);
}

void World::RemoveRoot(GameObject& go) {
    if (Scene* s = go.owningScene) {
        // From the back: a copy handed out to the root is usually placed
        // under its new parent next, while the newest root.
        auto& r = s->roots;
        // A reverse iterator's base points one element past it, so std::next(it).base() is the
        // forward iterator to the element found.
        if (auto it = std::find(r.rbegin(), r.rend(), &go); it != r.rend()) r.erase(std::next(it).base());
    }
}

void World::MoveToScene(GameObject& root, Scene* scene) {
    std::vector<GameObject*> nodes;
    CollectSubtree(root, nodes);
    for (GameObject* n : nodes) n->owningScene = scene;
}

// Lists each object before its children, siblings in order. Activate depends on this to settle a
// parent before its children.
void World::CollectSubtree(GameObject& root, std::vector<GameObject*>& out) {
    out.push_back(&root);
    Transform* t = root.transformPtr();
    for (int i = 0; i < t->childCount(); ++i) CollectSubtree(*t->GetChildPtr(i)->owner(), out);
}

// Visits the active scene and then the kept one. All nodes are gathered first, so objects made by
// fn are not visited, and fn must not destroy objects at once, since the list holds raw pointers.
// Activity is read just before each call, so an object that fn switches off is then skipped.
void World::ForEachObject(bool includeInactive, const std::function<void(GameObject&)>& fn) const {
    std::vector<GameObject*> nodes;
    for (Scene* s : {active, keepScene.get()}) {
        auto roots = s->roots; // fn may create objects
        for (GameObject* r : roots) const_cast<World*>(this)->CollectSubtree(*r, nodes);
    }
    for (GameObject* go : nodes)
        if (includeInactive || go->activeInHierarchy()) fn(*go);
}

// Collects matching behaviours straight from the world's list and then sorts them into hierarchy
// order. False means there were more than 16 matches: out is then empty and the caller has to walk
// the hierarchy itself.
bool World::FindFewBehaviours(bool includeInactive, bool (*match)(const Behaviour&), std::vector<Behaviour*>& out) const {
    // Finding a sibling index walks the siblings: past a few finds, one walk
    // of the whole hierarchy is the cheaper order.
    constexpr std::size_t kFew = 16;
    const Scene* const loaded[] = {active, keepScene.get()};
    out.clear();
    for (Behaviour* b : behaviours) {
        if (!b || !match(*b)) continue;
        const GameObject* go = b->owner();
        const Scene* scene = go ? go->scene() : nullptr;
        // Objects outside the active and the kept scene do not count as found.
        if (!scene || (scene != loaded[0] && scene != loaded[1])) continue;
        if (!includeInactive && (!go->activeInHierarchy() || !b->enabled())) continue;
        // Reached at the seventeenth match, before it is added; exactly 16 matches are still
        // sorted.
        if (out.size() == kFew) {
            out.clear();
            return false;
        }
        out.push_back(b);
    }
    if (out.size() < 2) return true;
    // The walk's order: scene, the sibling index of each transform from the
    // root down (an object before its children), then the component's place
    // on its object.
    using Place = std::pair<std::vector<std::size_t>, std::size_t>;
    // Builds a key that compares like a walk of the hierarchy. For the second component on child 1
    // of root 2 in the active scene, 1, 2 and 0 are pushed and reversed to {0, 2, 1}, with
    // component index 1. Its parent's key {0, 2} is a prefix and so sorts first.
    auto placeOf = [&](const Behaviour& b) {
        Place place;
        const GameObject* go = b.owner();
        const auto& comps = go->allComponents();
        for (std::size_t i = 0; i < comps.size(); ++i)
            if (comps[i].get() == &b) place.second = i;
        for (const Transform* t = go->transformPtr(); t; t = t->parentPtr())
            place.first.push_back(static_cast<std::size_t>(t->GetSiblingIndex()));
        // Pushed last so that the scene comes first after the reversal.
        place.first.push_back(go->scene() == loaded[0] ? 0 : 1);
        std::reverse(place.first.begin(), place.first.end());
        return place;
    };
    std::vector<std::pair<Place, Behaviour*>> keyed;
    for (Behaviour* b : out) keyed.emplace_back(placeOf(*b), b);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i) out[i] = keyed[i].second;
    return true;
}

void World::RegisterBehaviour(Behaviour* b) {
    // The slot is the index the behaviour gets from the push_back below, so it must be read before
    // that.
    b->worldSlot = behaviours.size();
    // Walks 0, 1 and 2 serve FixedUpdate, Update and LateUpdate. A set bit in unusedHooks keeps
    // the behaviour out of that walk.
    for (int h = 0; h < 3; ++h)
        if (!(b->unusedHooks & (1 << h))) hookWalks[h].push_back(behaviours.size());
    behaviours.push_back(b);
}

namespace {
// Entries of the world's behaviour list emptied since it was last closed up.
std::size_t forgottenBehaviours = 0;
// Counts the resets, so a hook walk knows when a hook reset the world under it.
std::uint64_t worldResets = 0;
} // namespace

void World::ForgetBehaviour(Behaviour& b) {
    // The slot is checked against the pointer because the list may have been emptied since. The
    // entry is cleared and not erased, as erasing would shift the slots that other behaviours and
    // the hook walks hold.
    if (b.worldSlot < behaviours.size() && behaviours[b.worldSlot] == &b) {
        behaviours[b.worldSlot] = nullptr;
        ++forgottenBehaviours;
    }
    needsCompact = true;
}

// An exception derived from std::exception is logged and ends only this hook, so the other
// behaviours still get their turn. Anything else thrown passes through to the caller.
void World::CallHook(Behaviour& b, void (Behaviour::*hook)(), const char* name) {
    try {
        (b.*hook)();
    } catch (const std::exception& e) {
        Log::Error(std::string("Exception in ") + name + " of " + b.TypeName() + " on \"" + b.owner()->name() +
                   "\": " + e.what());
    }
}

void World::RunAwake(Behaviour& b) {
    if (b.didAwake) return;
    // Set before the call, so a hook that leads back here does not run Awake a second time.
    b.didAwake = true;
    CallHook(b, &Behaviour::Awake, "Awake");
}

namespace {
// A behaviour switched off and on before its start may be queued twice; RunPendingStarts skips the
// second entry because didStart is set by then.
void PushPendingStart(std::vector<Ref<Behaviour>>& list, Behaviour& b) {
    if (!b.startCalled()) list.emplace_back(&b);
}
} // namespace

// Runs Awake, then OnEnable, then queues Start. Awake runs even when the component is switched
// off; the other two wait until it is enabled.
void World::CreateAndEnable(Behaviour& b) {
    Ref<Behaviour> guard(&b);
    RunAwake(b);
    // The creation hook may have destroyed or switched off the component or its object.
    if (!guard || !b.isEnabled || !b.owner()->isActiveInHierarchy || b.enabledHooked) return;
    // This flag pairs the hooks: it is true from OnEnable until OnDisable. Being set before the
    // call, it lets a component that switches itself off inside OnEnable still get its OnDisable.
    b.enabledHooked = true;
    CallHook(b, &Behaviour::OnEnable, "OnEnable");
    if (guard) PushPendingStart(pendingStart, b);
}

void World::CreateAndEnableAll(GameObject& go) {
    // A hook may destroy the object itself (or a parent) at once: it is read
    // through a checked reference after every hook.
    const Ref<GameObject> self(&go);
    // A snapshot, since a hook may add or remove components and so change the list. Components
    // added by a hook come in through OnComponentAdded.
    std::vector<Ref<Behaviour>> comps;
    for (auto& c : go.components)
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) comps.emplace_back(b);
    for (auto& cr : comps) {
        const GameObject* owner = self.Get();
        if (!owner) return;
        if (Behaviour* b = cr.Get(); b && owner->isActiveInHierarchy) CreateAndEnable(*b);
    }
}

void World::OnComponentAdded(GameObject& go, Component& c) {
    auto* b = dynamic_cast<Behaviour*>(&c);
    if (!b) return;
    RegisterBehaviour(b);
    // On an inactive object nothing runs yet; Activate runs the hooks once the object is switched
    // on.
    if (!go.activeInHierarchy()) return;
    if (deferDepth > 0) {
        // The object is queued, not the component. Several entries for one object do no harm,
        // because didAwake and enabledHooked stop the hooks from repeating.
        deferred.emplace_back(&go);
        return;
    }
    CreateAndEnable(*b);
}

void World::Activate(GameObject& go, bool value) {
    go.isActiveSelf = value;
    // Collect the nodes whose state in the hierarchy changes, set them all, then
    // run hooks in hierarchy order on a checked snapshot.
    std::vector<GameObject*> nodes;
    CollectSubtree(go, nodes);
    std::vector<Ref<GameObject>> changed;
    for (GameObject* n : nodes) {
        Transform* p = n->transformPtr()->parentPtr();
        // The parent comes earlier in nodes, so its flag already has the new value. A child
        // switched on itself under a parent switched off gets false.
        bool want = n->isActiveSelf && (!p || p->owner()->isActiveInHierarchy);
        if (want != n->isActiveInHierarchy) {
            n->isActiveInHierarchy = want;
            changed.emplace_back(n);
            n->transformPtr()->TellWatcher();
        }
    }
    for (auto& ref : changed) {
        GameObject* n = ref.Get();
        if (!n) continue;
        // Read again here, because an earlier hook in this loop may have switched the object back.
        // Switching on is put off during a deferral, while switching off runs its hooks at once.
        if (n->isActiveInHierarchy) {
            if (deferDepth > 0)
                deferred.push_back(ref);
            else
                CreateAndEnableAll(*n);
        } else {
            std::vector<Ref<Behaviour>> comps;
            for (auto& c : n->components)
                if (auto* b = dynamic_cast<Behaviour*>(c.get())) comps.emplace_back(b);
            for (auto& cr : comps) {
                Behaviour* b = cr.Get();
                if (!b) continue;
                // Routines end when their object is switched off.
                b->StopAllRoutines();
                if (b->enabledHooked) {
                    // Cleared before the hook, so a switch-off from inside OnDisable does not call
                    // it again.
                    b->enabledHooked = false;
                    CallHook(*b, &Behaviour::OnDisable, "OnDisable");
                }
            }
        }
    }
}

// On an inactive object only the flag is stored; CreateAndEnable reads it when the object is
// switched on. Switching a component off does not stop its routines, unlike switching off its
// object.
void World::SetBehaviourEnabled(Behaviour& b, bool value) {
    b.isEnabled = value;
    GameObject* go = b.owner();
    if (!go || !go->activeInHierarchy() || deferDepth > 0) return;
    if (value) {
        CreateAndEnable(b);
    } else if (b.enabledHooked) {
        b.enabledHooked = false;
        CallHook(b, &Behaviour::OnDisable, "OnDisable");
    }
}

World::DeferActivation::DeferActivation() { ++World::Get().deferDepth; }

World::DeferActivation::~DeferActivation() {
    World& w = World::Get();
    // Deferrals nest, and only the outermost one to end runs the queued hooks.
    if (--w.deferDepth > 0) return;
    // Moved out first, since the hooks run below may open a deferral of their own and queue more
    // objects.
    auto list = std::move(w.deferred);
    w.deferred.clear();
    for (auto& ref : list) {
        // Objects destroyed or switched off since they were queued are passed over.
        if (GameObject* go = ref.Get(); go && go->activeInHierarchy()) w.CreateAndEnableAll(*go);
    }
}

// ---------------------------------------------------------------- destroy

void World::RequestDestroy(Object* object) {
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        if (go->destroyPending) return;
        go->destroyPending = true;
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        if (dynamic_cast<Transform*>(c)) {
            Log::Error("Destroying a Transform is not allowed; destroy its GameObject instead");
            return;
        }
        if (c->destroyPending) return;
        c->destroyPending = true;
        if (GameObject* go = c->owner()) go->ComponentsChanged();
    } else {
        return; // assets are owned by whoever made them
    }
    // Held as a checked reference, as the object may be destroyed by other means before its turn.
    pendingDestroy.emplace_back(object);
}

// Removes the children that keep does not accept, or all of them when keep is empty, by moving
// them under one temporary holder and destroying that.
void World::DestroyChildren(Transform& parent, const std::function<bool(const Transform&)>& keep, bool now) {
    std::vector<Transform*> staying, leaving;
    for (Transform* c : parent.children) (keep && keep(*c) ? staying : leaving).push_back(c);
    if (leaving.empty()) return;
    // Each child leaving its parent on its own would search and shift the
    // parent's list once per child; under one holder only the holder does.
    GameObject* holder = GameObject::Create("Destroyed children").Get();
    Transform& h = *holder->transformPtr();
    // The holder is linked in by hand: it leaves the root list, then takes its parent, scene and
    // active state directly, so no activation hooks run for the move.
    RemoveRoot(*holder);
    h.parentTransform = &parent;
    holder->owningScene = parent.owner()->owningScene;
    holder->isActiveInHierarchy = parent.owner()->isActiveInHierarchy;
    // The holder becomes the parent's last child and stays there until it is destroyed.
    staying.push_back(&h);
    parent.children = std::move(staying);
    // At the parent's origin with no turn or scale: every pose under it stays.
    h.children = std::move(leaving);
    for (Transform* c : h.children) {
        c->parentTransform = &h;
        // Each reads as on its way out, as it would after Destroy of its own.
        c->owner()->destroyPending = true;
        c->OnParentChanged();
    }
    // The children go with the holder's subtree and get their own hooks there. A later
    // RequestDestroy on one of them does nothing, as it is already marked.
    if (now)
        DestroyGameObjectNow(*holder);
    else
        RequestDestroy(holder);
}

void World::DestroyNow(Object* object) {
    if (!object) return;
    if (auto* go = dynamic_cast<GameObject*>(object))
        DestroyGameObjectNow(*go);
    else if (auto* c = dynamic_cast<Component*>(object))
        DestroyComponentNow(*c);
}

void World::DestroyGameObjectNow(GameObject& root) {
    // Looks up the address only, without reading the object, so a root that is already gone from
    // the map is simply ignored.
    if (objects.find(&root) == objects.end()) return;
    std::vector<GameObject*> nodes;
    CollectSubtree(root, nodes);
    std::vector<Ref<GameObject>> refs(nodes.begin(), nodes.end());
    // Disable hooks first, as a switch-off would, then the destroy hooks.
    if (root.activeInHierarchy()) {
        // Marked first, so a RequestDestroy for the root from a disable hook does not queue it
        // again.
        root.destroyPending = true;
        bool self = root.isActiveSelf;
        Activate(root, false);
        // Activate cleared the object's own switch; it is put back so that destroy hooks read the
        // value it had before.
        root.isActiveSelf = self;
    }
    for (auto& r : refs) {
        GameObject* n = r.Get();
        if (!n) continue;
        std::vector<Ref<Behaviour>> comps;
        for (auto& c : n->components)
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) comps.emplace_back(b);
        for (auto& cr : comps)
            if (Behaviour* b = cr.Get()) {
                b->StopAllRoutines();
                // A component that never had its Awake gets no OnDestroy either.
                if (b->didAwake) CallHook(*b, &Behaviour::OnDestroy, "OnDestroy");
            }
    }
    // A destroy hook may already have destroyed part of the tree.
    if (objects.find(&root) == objects.end()) return;
    // Collected again, because the hooks may have added or removed children. The raw pointers are
    // used down to the end of this method, so nothing from here on may destroy these objects.
    nodes.clear();
    CollectSubtree(root, nodes);
    // Systems are told while the tree is still linked and its components still exist.
    for (EngineSystem* s : systems)
        for (GameObject* n : nodes) s->OnObjectDestroyed(*n);
    Transform* t = root.transformPtr();
    // Only the root is unlinked; the links inside the subtree go away with its objects.
    if (Transform* p = t->parentPtr()) {
        p->children.Remove(t);
        t->parentTransform = nullptr;
    } else {
        RemoveRoot(root);
    }
    // Everything is invalidated before anything is freed, so checked references to any part of the
    // tree already read as empty while the objects are being deleted.
    for (GameObject* n : nodes) {
        for (auto& c : n->components) {
            c->Invalidate();
            needsCompact = true;
        }
        n->Invalidate();
    }
    for (GameObject* n : nodes) {
        for (auto& c : n->components)
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) ForgetBehaviour(*b);
    }
    // Erasing the entry deletes the object, as the map owns it.
    for (GameObject* n : nodes) objects.erase(n);
}

// Removes one component and leaves its object in place. OnDisable runs only after an unmatched
// OnEnable, OnDestroy only after an Awake.
void World::DestroyComponentNow(Component& c) {
    if (dynamic_cast<Transform*>(&c)) {
        Log::Error("Destroying a Transform is not allowed; destroy its GameObject instead");
        return;
    }
    GameObject* go = c.owner();
    if (!go) return;
    Ref<Component> guard(&c);
    if (auto* b = dynamic_cast<Behaviour*>(&c)) {
        b->StopAllRoutines();
        if (b->enabledHooked) {
            b->enabledHooked = false;
            CallHook(*b, &Behaviour::OnDisable, "OnDisable");
        }
        if (guard && b->didAwake) CallHook(*b, &Behaviour::OnDestroy, "OnDestroy");
        // One of the hooks has already destroyed the component, so c must not be touched again.
        if (!guard) return;
        // The slot is emptied while the behaviour still exists; the erase below deletes it.
        ForgetBehaviour(*b);
    }
    c.Invalidate();
    auto& list = go->components;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == &c) {
            list.erase(it);
            go->ComponentsChanged();
            break;
        }
}

void World::ProcessDestroys() {
    // Destroy hooks may request further destroys; the loop goes on until none are left, so those
    // go in the same pass. Entries that already went with a parent read as empty.
    while (!pendingDestroy.empty()) {
        auto list = std::move(pendingDestroy);
        pendingDestroy.clear();
        for (auto& ref : list)
            if (Object* o = ref.Get()) DestroyNow(o);
    }
}

// Closes up the behaviour list once enough slots are empty. With 1,000 entries the test asks for
// 189 of them, as 189 * 8 = 1,512; even a tiny list waits for more than 64. It renumbers slots, so
// it must not run during a hook walk.
void World::Compact() {
    if (!needsCompact) return;
    needsCompact = false;
    // The hook walks drop the entries of destroyed behaviours as they pass
    // them; the list is closed up (every walk rebuilt) only once those are a
    // fair share of it, so a frame that destroys one object pays nothing per
    // behaviour of the world.
    if (forgottenBehaviours * 8 < behaviours.size() + 512) return;
    forgottenBehaviours = 0;
    // The remaining behaviours keep their order, and with it the order in which their hooks run.
    // The walks hold old slot numbers now and are rebuilt from nothing.
    behaviours.erase(std::remove(behaviours.begin(), behaviours.end(), nullptr), behaviours.end());
    for (auto& walk : hookWalks) walk.clear();
    for (std::size_t i = 0; i < behaviours.size(); ++i) {
        Behaviour* b = behaviours[i];
        b->worldSlot = i;
        for (int h = 0; h < 3; ++h)
            if (!(b->unusedHooks & (1 << h))) hookWalks[h].push_back(i);
    }
}

// ---------------------------------------------------------------- frame loop

void World::RunPendingStarts() {
    // A Start hook may create more behaviours; these are started in the same call.
    while (!pendingStart.empty()) {
        auto list = std::move(pendingStart);
        pendingStart.clear();
        for (auto& ref : list) {
            Behaviour* b = ref.Get();
            // An entry that is switched off is dropped, not kept: switching it on again goes
            // through CreateAndEnable, which queues it anew.
            if (!b || b->didStart || !b->isActiveAndEnabled()) continue;
            b->didStart = true;
            CallHook(*b, &Behaviour::Start, "Start");
        }
    }
}

// Calls one hook on each started, active behaviour and shortens the walk in the same pass.
void World::RunFrameHook(int which, void (Behaviour::*hook)(), const char* name) {
    // Behaviours added during the walk are not started yet and so are skipped.
    // The walk closes up behind it: the entries of destroyed behaviours and
    // of those whose default hook ran are left out from here on.
    std::vector<std::size_t>& walk = hookWalks[which];
    // Fixed before the loop: behaviours registered by a hook are appended behind this point and
    // left for the next walk.
    const size_t count = walk.size();
    // The write position, never ahead of the read position. If 3 of 5 entries are kept, entries 3
    // and 4 are erased at the end, and those appended from 5 on move down behind the kept ones.
    size_t kept = 0;
    const std::uint64_t resets = worldResets;
    // After a reset the behaviour list is empty and the old slots mean nothing, so the loop must
    // stop at once.
    for (size_t i = 0; i < count && resets == worldResets; ++i) {
        const std::size_t slot = walk[i];
        Behaviour* b = behaviours[slot];
        if (!b || (b->unusedHooks & (1 << which))) continue;
        // Kept before the activity test, so a behaviour that is switched off or not yet started
        // keeps its place.
        walk[kept++] = slot;
        if (!b->didStart || !b->isEnabled || !b->ownerObject->isActiveInHierarchy) continue;
        CallHook(*b, hook, name);
    }
    // A hook that reset the world left a walk of its own.
    if (resets == worldResets) walk.erase(walk.begin() + static_cast<std::ptrdiff_t>(kept),
                                          walk.begin() + static_cast<std::ptrdiff_t>(count));
}

template <typename Fn> void World::RunSystems(const char* phase, Fn&& fn) {
    // By index: a system added during a phase must not invalidate the walk.
    for (std::size_t i = 0; i < systems.size(); ++i) {
        EngineSystem* s = systems[i];
        if (systemTrace) systemTrace(phase, *s);
        fn(*s);
    }
}

void World::SetFixedFrameDelta(std::optional<float> seconds) { fixedFrameDelta = seconds; }

// From now on real time moves only by hand, or by the fixed delta, until Reset. realtimeTouched
// holds for the next Step only and keeps it from adding the fixed delta on top.
void World::SetRealtime(double seconds) {
    realtimeManual = true;
    realtimeTouched = true;
    timeState.realtime = seconds;
}

void World::AdvanceRealtime(double seconds) {
    realtimeManual = true;
    realtimeTouched = true;
    timeState.realtime += seconds;
}

// Advances the world by one frame. The order of the phases matters: each one relies on what the
// earlier ones have finished.
void World::Step() {
    TimeState& ts = timeState;
    // Counted up first, so routines that began waiting in the last frame now see a higher frame
    // number and may resume.
    ++ts.frameCount;
    ProcessSceneLoads();

    double previousReal = ts.realtime;
    double delta;
    if (fixedFrameDelta) {
        delta = *fixedFrameDelta;
        // Real time follows the fixed delta unless a test moved it itself.
        if (!realtimeTouched) ts.realtime += delta;
    } else {
        if (!realtimeManual) ts.realtime = SteadySeconds() - realtimeOrigin;
        // The first frame has no earlier one to measure from, so its delta is 0.
        delta = ts.frameCount == 1 ? 0.0 : ts.realtime - previousReal;
    }
    realtimeTouched = false;
    // Real time moved backwards by hand gives 0, and a long stall is cut to the maximum.
    delta = std::clamp(delta, 0.0, ts.maximumDeltaTime);
    ts.unscaledDeltaTime = delta;
    ts.unscaledTime += delta;
    ts.deltaTime = delta * ts.timeScale;
    ts.time += ts.deltaTime;

    RunSystems("BeginFrame", [](EngineSystem& s) { s.BeginFrame(); });

    // Physics steps on scaled time; none while the time scale is 0.
    if (ts.timeScale > 0) {
        ts.accumulator += ts.deltaTime;
        int steps = 0;
        // The small margin absorbs rounding: a float delta of 0.02 is about 0.01999999955 as a
        // double and still counts as a step of 0.02. With 0.05 gathered and steps of 0.02, two
        // steps run and about 0.01 stays for the next frame.
        while (ts.accumulator + 1e-6 >= ts.fixedDeltaTime && steps < ts.maxStepsPerFrame) {
            ts.accumulator -= ts.fixedDeltaTime;
            ++steps;
            ++ts.stepCount;
            ts.fixedTime += ts.fixedDeltaTime;
            // At a time scale of 0.5, a step of 0.02 covers 0.04 unscaled seconds.
            ts.fixedUnscaledTime += ts.fixedDeltaTime / ts.timeScale;
            ts.inFixedStep = true;
            // Inside the loop, so that objects created in one step are started before the next.
            RunPendingStarts();
            RunFrameHook(0, &Behaviour::FixedUpdate, "FixedUpdate");
            const float step = static_cast<float>(ts.fixedDeltaTime);
            RunSystems("PhysicsStep", [step](EngineSystem& s) { s.PhysicsStep(step); });
            RunSystems("PhysicsContacts", [](EngineSystem& s) { s.PhysicsContacts(); });
            ResumeWaits(waitStep, WaitKind::PhysicsStep);
            ts.inFixedStep = false;
        }
        // When the cap is reached with a step or more still owed, the backlog is dropped, so one
        // slow frame does not burden those after it.
        if (steps == ts.maxStepsPerFrame && ts.accumulator >= ts.fixedDeltaTime) ts.accumulator = 0;
    }

    // Needed again here, because a frame may run no physics step and steps may create new
    // behaviours.
    RunPendingStarts();
    RunFrameHook(1, &Behaviour::Update, "Update");
    ResumeWaits(waitNextFrame, WaitKind::NextFrame);
    ResumeWaits(waitSeconds, WaitKind::Seconds);
    ResumeWaits(waitReal, WaitKind::RealSeconds);
    ResumeWaits(waitUntil, WaitKind::Until);
    RunSystems("Animate", [](EngineSystem& s) { s.Animate(); });
    RunFrameHook(2, &Behaviour::LateUpdate, "LateUpdate");
    // After LateUpdate and before drawing, so what was destroyed during the updates is not drawn.
    // No hook walk is under way here, which Compact needs.
    ProcessDestroys();
    Compact();
    RunSystems("Draw", [](EngineSystem& s) { s.Draw(); });
    ResumeWaits(waitEndOfFrame, WaitKind::EndOfFrame);
    RunSystems("EndFrame", [](EngineSystem& s) { s.EndFrame(); });
    Log::FlushRepeated();
}


void World::AddSystem(EngineSystem* system) {
    const bool fresh = std::find(systems.begin(), systems.end(), system) == systems.end();
    BREW_ASSERT(fresh, "a system enters the frame once, from the install list");
    // Tested apart from the assertion, so a system already in the list is not added twice in any
    // case.
    if (fresh) systems.push_back(system);
}

void World::RemoveSystem(EngineSystem* system) {
    systems.erase(std::remove(systems.begin(), systems.end(), system), systems.end());
}

void World::SendApplicationFocus(bool hasFocus) {
    // A snapshot of checked references, as a handler may add or destroy behaviours. The hook takes
    // an argument, which CallHook cannot pass, hence the try block here.
    std::vector<Ref<Behaviour>> list(behaviours.begin(), behaviours.end());
    for (auto& r : list)
        if (Behaviour* b = r.Get(); b && b->isActiveAndEnabled()) {
            try {
                b->OnApplicationFocus(hasFocus);
            } catch (const std::exception& e) {
                Log::Error(std::string("Exception in OnApplicationFocus: ") + e.what());
            }
        }
}

void World::SendApplicationPause(bool paused) {
    std::vector<Ref<Behaviour>> list(behaviours.begin(), behaviours.end());
    for (auto& r : list)
        if (Behaviour* b = r.Get(); b && b->isActiveAndEnabled()) {
            try {
                b->OnApplicationPause(paused);
            } catch (const std::exception& e) {
                Log::Error(std::string("Exception in OnApplicationPause: ") + e.what());
            }
        }
}

void World::SendApplicationQuit() {
    std::vector<Ref<Behaviour>> list(behaviours.begin(), behaviours.end());
    for (auto& r : list)
        if (Behaviour* b = r.Get(); b && b->isActiveAndEnabled())
            CallHook(*b, &Behaviour::OnApplicationQuit, "OnApplicationQuit");
}

// Brings the world back to its starting state while keeping the installed systems. Objects go
// first, so that their hooks still find a working world.
void World::Reset() {
    Log::FlushRepeated();
    // Destroy scene objects root by root, running their hooks, until none is left
    // (destroy hooks may make new objects).
    for (int guard = 0; guard < 16 && !objects.empty(); ++guard) {
        std::vector<Ref<GameObject>> roots;
        for (Scene* s : {active, keepScene.get()})
            for (GameObject* r : s->roots) roots.emplace_back(r);
        for (auto& r : roots)
            if (GameObject* go = r.Get()) DestroyGameObjectNow(*go);
    }
    objects.clear();
    behaviours.clear();
    forgottenBehaviours = 0;
    // Tells a RunFrameHook still on the stack that its slots are no longer valid.
    ++worldResets;
    for (auto& walk : hookWalks) walk.clear();
    pendingStart.clear();
    pendingDestroy.clear();
    for (auto* list : {&waitNextFrame, &waitSeconds, &waitReal, &waitEndOfFrame, &waitStep, &waitUntil}) {
        auto l = std::move(*list);
        list->clear();
        for (auto& s : l) {
            s->stopped = true;
            // A coroutine cannot be destroyed while it is executing. One that is running is only
            // marked, and RunStep destroys its frame when it next suspends.
            if (!s->running) s->DestroyFrame();
        }
    }
    pendingLoads.clear();
    active->roots.clear();
    active->index = -1;
    active->sceneName = "Untitled";
    keepScene->roots.clear();
    deferred.clear();
    deferDepth = 0;
    timeState = TimeState{};
    fixedFrameDelta.reset();
    realtimeManual = false;
    realtimeTouched = false;
    realtimeOrigin = SteadySeconds();
    // Walks a copy, so a system may add or remove systems while it handles the reset. Listeners of
    // onReset come last and find the systems already reset.
    for (EngineSystem* s : std::vector<EngineSystem*>(systems)) s->OnWorldReset();
    onReset.Invoke();
}

// ---------------------------------------------------------------- routines

RoutineHandle World::StartRoutine(Behaviour& owner, Routine routine) {
    // The handle now belongs to this method, so the refusal below has to destroy it.
    auto h = routine.Release();
    if (!h) return {};
    if (!owner.owner() || !owner.owner()->activeInHierarchy()) {
        Log::Error("Routine couldn't be started because the object \"" +
                   (owner.owner() ? owner.owner()->name() : std::string("?")) + "\" is inactive");
        h.destroy();
        return {};
    }
    auto state = std::make_shared<RoutineState>();
    state->handle = h;
    state->owner = Ref<Behaviour>(&owner);
    h.promise().state = state.get();
    auto& list = owner.routines;
    // The behaviour holds weak references only; expired ones are cleared here so the list does not
    // grow with each routine started.
    list.erase(std::remove_if(list.begin(), list.end(), [](auto& w) { return w.expired(); }), list.end());
    list.push_back(state);
    // Runs the routine up to its first wait before returning, so it may already be finished. It is
    // in the owner's list by then, so a stop of all routines from inside this step finds it.
    RunStep(state);
    return RoutineHandle(state);
}

void World::StopRoutine(const std::shared_ptr<RoutineState>& s) {
    if (!s || s->finished) return;
    // The entry may stay in a wait list; ResumeWaits drops it on its next pass.
    s->stopped = true;
    // A routine that stops itself ends at its next wait.
    if (!s->running) {
        s->DestroyFrame();
        s->finished = true;
    }
}

void World::RunStep(const std::shared_ptr<RoutineState>& s) {
    if (s->stopped || s->finished) return;
    Behaviour* owner = s->owner.Get();
    // Only the object's active state counts: routines of a component that is merely switched off
    // go on.
    if (!owner || !owner->owner()->activeInHierarchy()) {
        StopRoutine(s);
        return;
    }
    auto keep = s; // the step may drop other references to this state
    s->running = true;
    s->wait = WaitKind::None;
    s->handle.resume();
    s->running = false;
    // Also covers a routine that stopped itself during the step; it has suspended by now, so its
    // frame can be destroyed.
    if (s->handle.done() || s->stopped) {
        s->DestroyFrame();
        s->finished = true;
        return;
    }
    ScheduleWait(*s);
    switch (s->wait) {
    case WaitKind::NextFrame: waitNextFrame.push_back(s); break;
    case WaitKind::Seconds: waitSeconds.push_back(s); break;
    case WaitKind::RealSeconds: waitReal.push_back(s); break;
    case WaitKind::EndOfFrame: waitEndOfFrame.push_back(s); break;
    case WaitKind::PhysicsStep: waitStep.push_back(s); break;
    case WaitKind::Until: waitUntil.push_back(s); break;
    // A routine that suspended without naming a wait goes on in the next frame.
    case WaitKind::None: waitNextFrame.push_back(s); break;
    }
}

// Notes when the wait began. A next-frame wait begun in frame 10 is not ready in frame 10, since
// 10 < 10 fails, and resumes in frame 11.
void World::ScheduleWait(RoutineState& s) {
    s.waitFrame = timeState.frameCount;
    s.waitStep = timeState.stepCount;
}

void World::ResumeWaits(std::vector<std::shared_ptr<RoutineState>>& list, WaitKind kind) {
    if (list.empty()) return;
    // The list is emptied first, because RunStep adds routines that wait again to that same list.
    // An end-of-frame wait renewed here is thus left for the next frame and does not loop.
    auto current = std::move(list);
    list.clear();
    std::vector<std::shared_ptr<RoutineState>> keep;
    const TimeState& ts = timeState;
    for (auto& s : current) {
        if (s->stopped || s->finished) continue;
        bool ready = false;
        switch (kind) {
        case WaitKind::NextFrame: ready = s->waitFrame < ts.frameCount; break;
        // The frame test makes a wait of zero seconds last until the next frame.
        case WaitKind::Seconds: ready = s->waitFrame < ts.frameCount && ts.time >= s->wakeTime; break;
        case WaitKind::RealSeconds: ready = s->waitFrame < ts.frameCount && ts.realtime >= s->wakeTime; break;
        case WaitKind::EndOfFrame: ready = true; break;
        // Called once per physics step, so a routine that waits again after step 5 resumes after
        // step 6, even within the same frame.
        case WaitKind::PhysicsStep: ready = s->waitStep < ts.stepCount; break;
        case WaitKind::Until: {
            try {
                // An empty condition counts as met. There is no frame test, so a condition may end
                // its wait in the frame where it began.
                ready = !s->until || s->until();
            } catch (const std::exception& e) {
                Log::Error(std::string("Exception in a routine's wait condition: ") + e.what());
                // A condition that throws ends its routine, so it is not tried and logged again
                // every frame.
                StopRoutine(s);
                continue;
            }
            break;
        }
        case WaitKind::None: ready = true; break;
        }
        if (ready)
            RunStep(s);
        else
            keep.push_back(s);
    }
    // Waits registered while resuming went to the fresh list; keep the older ones first.
    keep.insert(keep.end(), list.begin(), list.end());
    list = std::move(keep);
}

size_t World::runningRoutineCount() const {
    size_t n = 0;
    for (auto* l : {&waitNextFrame, &waitSeconds, &waitReal, &waitEndOfFrame, &waitStep, &waitUntil})
        for (auto& s : *l)
            if (!s->stopped && !s->finished) ++n;
    return n;
}

// ---------------------------------------------------------------- scenes

void World::QueueSceneLoad(int index, std::shared_ptr<AsyncOperation> op) {
    // Nothing loads here; ProcessSceneLoads takes the request up at the start of a later Step.
    // Without an op, that first pass switches the scene at once.
    pendingLoads.push_back({index, std::move(op), timeState.frameCount});
}

void World::ProcessSceneLoads() {
    if (pendingLoads.empty()) return;
    // Taken out first, so loads put back or newly requested below wait for the next frame.
    auto loads = std::move(pendingLoads);
    pendingLoads.clear();
    for (auto& load : loads) {
        if (load.op) {
            // The "loading" part completes a frame after the request; activation
            // then waits for permission.
            if (load.op->progressValue < 0.9f) {
                // With an op queued in frame 5, frame 6 sets 0.9 and puts the load back, and frame
                // 7 switches the scene if activation is allowed.
                load.op->progressValue = 0.9f;
                pendingLoads.push_back(load);
                continue;
            }
            if (!load.op->allowSceneActivation) {
                pendingLoads.push_back(load);
                continue;
            }
        }
        SwitchScene(load.index);
        if (load.op) {
            load.op->progressValue = 1.0f;
            load.op->done = true;
            // Called last, when the scene is in place and the operation already reads as done.
            if (load.op->completed) load.op->completed();
        }
    }
}

} // namespace engine
