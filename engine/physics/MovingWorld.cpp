// Bullet's world walking only what can move: see MovingWorld.h.
#include "engine/physics/internal/MovingWorld.h"

#include <algorithm>
#include <new>

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

namespace engine::detail {

namespace {

bool ByWorldIndex(const btCollisionObject* a, const btCollisionObject* b) {
    return a->getWorldArrayIndex() < b->getWorldArrayIndex();
}

// Bullet's islands over the movers alone. Bullet's own manager leaves static
// and kinematic objects out of the islands already, but still visits each of
// them twice a step to give it the same marks (no island, no solver body)
// again; those marks are given once, as a static object comes in.
class MovingIslands : public btSimulationIslandManager {
public:
    explicit MovingIslands(MovingWorld& w) : world(w) {}

    void updateActivationState(btCollisionWorld* colWorld, btDispatcher* dispatcher) override {
        int index = 0;
        for (btCollisionObject* o : world.Movers(false)) {
            if (!o->isStaticOrKinematicObject()) o->setIslandTag(index++);
            o->setCompanionId(-1);
            o->setHitFraction(btScalar(1.0));
        }
        initUnionFind(index);
        findUnions(dispatcher, colWorld);
    }

    void storeIslandActivationState(btCollisionWorld*) override {
        int index = 0;
        for (btCollisionObject* o : world.Movers(false)) {
            if (!o->isStaticOrKinematicObject()) {
                o->setIslandTag(getUnionFind().find(index));
                // Where the island walk finds the object again.
                getUnionFind().getElement(index).m_sz = o->getWorldArrayIndex();
                o->setCompanionId(-1);
                ++index;
            } else {
                MarkOutsideIslands(*o);
            }
        }
    }

    static void MarkOutsideIslands(btCollisionObject& o) {
        o.setIslandTag(-1);
        o.setCompanionId(-2);
    }

private:
    MovingWorld& world;
};

} // namespace

MovingWorld::MovingWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                         btCollisionConfiguration* config)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config) {
    // The base made its own manager as we do ours, and frees whichever it holds so.
    m_islandManager->~btSimulationIslandManager();
    btAlignedFree(m_islandManager);
    void* mem = btAlignedAlloc(sizeof(MovingIslands), 16);
    m_islandManager = new (mem) MovingIslands(*this);
}

MovingWorld::~MovingWorld() = default;

bool MovingWorld::Stays(const btCollisionObject& object) {
    return !btRigidBody::upcast(&object) && object.isStaticObject() && !object.isKinematicObject();
}

void MovingWorld::addCollisionObject(btCollisionObject* object, int group, int mask) {
    btDiscreteDynamicsWorld::addCollisionObject(object, group, mask);
    // Rigid bodies are counted by addRigidBody, whichever way Bullet adds them.
    if (btRigidBody::upcast(object)) return;
    if (Stays(*object))
        MovingIslands::MarkOutsideIslands(*object);
    else
        movers.push_back(object); // the last in the world's array, so still in order
}

void MovingWorld::addRigidBody(btRigidBody* body) {
    // Bullet's own addRigidBody adds the object past our addCollisionObject.
    btDiscreteDynamicsWorld::addRigidBody(body);
    if (body->getBroadphaseHandle()) movers.push_back(body);
}

void MovingWorld::addRigidBody(btRigidBody* body, int group, int mask) {
    btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
    if (body->getBroadphaseHandle()) movers.push_back(body);
}

void MovingWorld::Forget(btCollisionObject* object) {
    // Bullet fills the hole with its last object, which may be a mover.
    const int count = getNumCollisionObjects();
    if (count > 0 && m_collisionObjects[count - 1] != object && !Stays(*m_collisionObjects[count - 1]))
        moversSorted = false;
    wokenSorted = false;
    if (auto it = std::find(movers.begin(), movers.end(), object); it != movers.end()) movers.erase(it);
    std::erase(woken, object);
}

void MovingWorld::removeCollisionObject(btCollisionObject* object) {
    // A rigid body comes back through removeRigidBody.
    if (!btRigidBody::upcast(object)) Forget(object);
    btDiscreteDynamicsWorld::removeCollisionObject(object);
}

void MovingWorld::removeRigidBody(btRigidBody* body) {
    Forget(body);
    btDiscreteDynamicsWorld::removeRigidBody(body);
}

void MovingWorld::WakeStatic(btCollisionObject& object) {
    object.forceActivationState(ACTIVE_TAG);
    // A garden stirs tens of thousands of triggers as it opens: a second stir
    // of the same one is dropped where the list is sorted, never searched for.
    if (object.getBroadphaseHandle()) {
        woken.push_back(&object);
        wokenSorted = false;
    }
}

void MovingWorld::SettleStatics() {
    for (btCollisionObject* o : woken) o->forceActivationState(ISLAND_SLEEPING);
    woken.clear();
    wokenSorted = true;
}

const std::vector<btCollisionObject*>& MovingWorld::Movers(bool withWoken) {
    if (!moversSorted) {
        std::sort(movers.begin(), movers.end(), ByWorldIndex);
        moversSorted = true;
    }
    if (!withWoken || woken.empty()) return movers;
    if (!wokenSorted) {
        std::sort(woken.begin(), woken.end(), ByWorldIndex);
        woken.erase(std::unique(woken.begin(), woken.end()), woken.end());
        wokenSorted = true;
    }
    walk.resize(movers.size() + woken.size());
    std::merge(movers.begin(), movers.end(), woken.begin(), woken.end(), walk.begin(), ByWorldIndex);
    return walk;
}

void MovingWorld::updateAabbs() {
    if (getForceUpdateAllAabbs()) {
        btCollisionWorld::updateAabbs();
        return;
    }
    // A sleeping static object's box was updated where it was moved.
    for (btCollisionObject* o : Movers(true))
        if (o->isActive()) updateSingleAabb(o);
}

void MovingWorld::saveKinematicState(btScalar timeStep) {
    for (btCollisionObject* o : Movers(false))
        if (btRigidBody* body = btRigidBody::upcast(o);
            body && body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
            body->saveKinematicState(timeStep);
}

} // namespace engine::detail
