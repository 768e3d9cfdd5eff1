// The physics components by class name, and physic materials as named assets.
#include "engine/physics/BoxCollider.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Joint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsTypesRegistry.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/SphereCollider.h"
#include "engine/serial/TypeRegistry.h"

namespace engine {

void RegisterPhysicsTypes() {
    static const bool registered = [] {
        TypeRegistry::RegisterComponent<Rigidbody>();
        TypeRegistry::RegisterComponent<BoxCollider>();
        TypeRegistry::RegisterComponent<SphereCollider>();
        TypeRegistry::RegisterComponent<CapsuleCollider>();
        TypeRegistry::RegisterComponent<MeshCollider>();
        TypeRegistry::RegisterComponent<FixedJoint>();
        TypeRegistry::RegisterComponent<HingeJoint>();
        TypeRegistry::RegisterComponent<Rigidbody2D>();
        TypeRegistry::RegisterComponent<BoxCollider2D>();
        TypeRegistry::RegisterComponent<CircleCollider2D>();
        TypeRegistry::RegisterComponent<PolygonCollider2D>();
        return true;
    }();
    (void)registered;
}

} // namespace engine
