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
#include "engine/core/Log.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/PhysicsMaterial2D.h"
#include "engine/serial/Assets.h"
#include "engine/serial/Json.h"
#include "engine/serial/Resources.h"
#include "engine/serial/TypeRegistry.h"

namespace engine {

namespace {
// A physic material file; a damaged one is an error line and the defaults.
template <typename M> std::shared_ptr<M> LoadMaterialFile(const std::string& name, const char* kind) {
    // An empty result ends in a null pointer with no log line from here, unlike a file that loads
    // but can't be read into fields, which still gives a usable material.
    std::optional<Json> j = Resources::LoadAssetFile(name, kind);
    if (!j) return nullptr;
    // The name comes from the constructor argument, since VisitFields of the 2D material covers
    // only friction and bounciness.
    auto m = std::make_shared<M>(name);
    JsonReader reader(std::string(kind) + " \"" + name + "\"");
    // The reader hands the target back as void*, so the cast must name the same M that m.get()
    // points to.
    if (!reader.ReadFields(*j, m.get(), [](void* r, FieldVisitor& v) { static_cast<M*>(r)->VisitFields(v); })) {
        reader.LogFailure();
        // For a 2D material whose friction was read as 0.9 before bounciness failed, the fresh
        // object is back at 0.4 and 0.
        m = std::make_shared<M>(name); // part-read values would mix with defaults
    }
    return m;
}
} // namespace

// The work sits in the initializer of a function-local static, so it runs on the first call and
// later calls register nothing twice.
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
        // The kind string picks the file to load and also labels the reader's errors; the 3D one
        // is spelled without the s.
        Assets::RegisterLoader<PhysicMaterial>(
            [](const std::string& name) { return LoadMaterialFile<PhysicMaterial>(name, "PhysicMaterial"); });
        Assets::RegisterLoader<PhysicsMaterial2D>(
            [](const std::string& name) { return LoadMaterialFile<PhysicsMaterial2D>(name, "PhysicsMaterial2D"); });
        return true;
    }();
    (void)registered;
}

} // namespace engine
