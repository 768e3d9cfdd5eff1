#pragma once
#include "engine/core/internal/EngineOnly.h"
// Bullet's tree broadphase taking many static objects in at once. Internal
// to engine/physics.
#include <btBulletDynamicsCommon.h>

#include <cstddef>
#include <vector>

namespace engine::detail {

// A garden hands Bullet tens of thousands of static colliders within a few
// frames. Bullet's tree broadphase puts each new object in its tree of
// moving objects, leaf by leaf, searches both trees for its pairs, and two
// steps later moves it leaf by leaf to its tree of resting objects; a static
// trigger woken for a step is moved back and forth once more. Here static
// objects wait until the broadphase is next used and go in together: a few
// exactly as Bullet puts them, many straight into the resting tree as one
// balanced subtree, their pairs searched only among the objects that can
// move (static objects never pair with each other). Those stay in the
// resting tree until they are truly moved.
class RestingBroadphase : public btDbvtBroadphase {
public:
    // This many static objects or more arriving together go in as one subtree.
    static constexpr std::size_t kTogether = 256;

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                   int group, int mask, btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& callback,
                 const btVector3& aabbMin, const btVector3& aabbMax) override;
    void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) override;
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    void resetPool(btDispatcher* dispatcher) override;

    // Whether an object's box in the broadphase (as its queries see it) meets this box.
    static bool Meets(const btBroadphaseProxy& proxy, const btVector3& aabbMin, const btVector3& aabbMax);
    // How many static objects wait to go in.
    std::size_t Waiting() const { return waiting.size(); }

private:
    struct Proxy : btDbvtProxy {
        using btDbvtProxy::btDbvtProxy;
        bool together = false; // went in with many others and has not moved since
    };
    void Admit();
    void Insert(Proxy& proxy);
    void AdmitTogether();

    std::vector<Proxy*> waiting;        // in the order they arrived
    std::vector<btDbvtProxy*> movers;   // every object that is not static
};

} // namespace engine::detail
