#pragma once
#include "engine/core/internal/EngineOnly.h"
// Bullet's dynamics world with its per-step walks over every object cut down
// to the objects that can move. Internal to engine/physics.
#include <btBulletDynamicsCommon.h>

#include <vector>

namespace engine::detail {

// A big garden holds tens of thousands of static colliders that never move
// unless game code moves them, and then their boxes are updated on the spot.
// Bullet still visits each of them every step (boxes, kinematic state,
// islands) only to pass it by; this world visits the movers alone: rigid
// bodies and the colliders riding them. The walks keep Bullet's order (the
// order of the world's object array) and do to each object what Bullet's own
// would, so a step comes out the same.
class MovingWorld : public btDiscreteDynamicsWorld {
public:
    MovingWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                btCollisionConfiguration* config);
    ~MovingWorld() override;

    void addCollisionObject(btCollisionObject* object, int group, int mask) override;
    void addRigidBody(btRigidBody* body) override;
    void addRigidBody(btRigidBody* body, int group, int mask) override;
    void removeCollisionObject(btCollisionObject* object) override;
    void removeRigidBody(btRigidBody* body) override;

    // Wakes a static object for the coming step, and puts it (and every
    // other one woken so) back to sleep after it.
    void WakeStatic(btCollisionObject& object);
    void SettleStatics();

    // The movers in the world's order; static ones woken for this step too
    // when withWoken.
    const std::vector<btCollisionObject*>& Movers(bool withWoken);

    // A static object that is not a body: it never moves unless game code moves it.
    static bool Stays(const btCollisionObject& object);

protected:
    void updateAabbs() override;
    void saveKinematicState(btScalar timeStep) override;

private:
    void Forget(btCollisionObject* object);

    std::vector<btCollisionObject*> movers;
    std::vector<btCollisionObject*> woken; // may hold one twice until sorted
    bool wokenSorted = true;
    std::vector<btCollisionObject*> walk; // movers and woken, merged
    bool moversSorted = true;
};

} // namespace engine::detail
