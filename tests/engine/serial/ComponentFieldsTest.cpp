// Every engine component a template can name: built by class name, its fields
// moved away from their defaults, written to JSON and read back (from a
// template and through a copy) equal.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/core/GameObject.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/PhysicsMaterial2D.h"
#include "engine/physics/PhysicsTypesRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/RenderTypesRegistry.h"
#include "engine/serial/Assets.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/Json.h"
#include "engine/serial/Resources.h"
#include "engine/serial/Template.h"
#include "engine/serial/TypeRegistry.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiTypesRegistry.h"
#include "tests/support/TestWorld.h"

namespace engine_serial_test {
namespace {

using namespace engine;

// The engine's components, each with the fields that a lone object cannot
// point anywhere (references to other scene objects of a kind it lacks).
struct ComponentCase {
    const char* name;
    // Fields that Mutate is expected to leave alone. The test compares this set for equality, so a
    // field listed here that does move fails as well.
    std::set<std::string> unreachable;
};

// Checked from both sides: one test fails when a registered engine component has no row here, the
// other when a row names a class that is not registered. A new component needs a row.
const ComponentCase kCases[] = {
    {"RectTransform", {}},
    {"Camera", {}},
    {"Light", {}},
    {"MeshFilter", {}},
    {"MeshRenderer", {}},
    {"SkinnedMeshRenderer", {}},
    {"Rigidbody", {}},
    {"BoxCollider", {}},
    {"SphereCollider", {}},
    {"CapsuleCollider", {}},
    {"MeshCollider", {}},
    {"FixedJoint", {"connectedBody"}},
    {"HingeJoint", {"connectedBody"}},
    {"Rigidbody2D", {}},
    {"BoxCollider2D", {}},
    {"CircleCollider2D", {}},
    {"PolygonCollider2D", {}},
    {"ParticleSystem", {}},
    {"Animator", {}},
    {"AudioSource", {}},
    {"AudioListener", {}},
    {"Canvas", {"worldCamera"}},
    {"CanvasScaler", {}},
    {"CanvasGroup", {}},
    {"Image", {}},
    {"EmptyGraphic", {}},
    {"Text", {}},
    {"Button", {"targetGraphic"}},
    {"Toggle", {"targetGraphic", "graphic"}},
    {"ScrollRect", {"content", "viewport"}},
    {"RectMask2D", {}},
    {"InputField", {"targetGraphic", "textComponent", "placeholder"}},
    {"LayoutElement", {}},
    {"HorizontalLayoutGroup", {}},
    {"VerticalLayoutGroup", {}},
    {"GridLayoutGroup", {}},
};

// Candidate assets for asset fields, added by name so they are written by name.
void AddTestAssets() {
    // The name given to Add is what a field pointing at the asset is written as and found by again
    // when the JSON is read, so each asset needs a name of its own.
    Assets::Add("Test/Mesh", Mesh::CreatePrimitive(PrimitiveType::Cube));
    Assets::Add("Test/Material", std::make_shared<Material>("Standard"));
    Assets::Add("Test/RenderTexture", std::make_shared<RenderTexture>(16, 16));
    Assets::Add("Test/PhysicMaterial", std::make_shared<PhysicMaterial>("Bouncy"));
    Assets::Add("Test/PhysicsMaterial2D", std::make_shared<PhysicsMaterial2D>("Slippery"));
    auto texture = std::make_shared<Texture2D>(4, 4);
    Assets::Add("Test/Sprite", Sprite::Create(texture, {4, 4}, Rect(0, 0, 2, 2), "Corner"));
    // A grid of 2 by 2 over the same texture that the single sprite uses.
    Assets::Add("Test/SpriteSheet", SpriteSheet::Grid(texture, {4, 4}, 2, 2, "Quarters"));
    Assets::Add("Test/AudioClip", AudioClip::Create("Beep", std::vector<float>(64, 0.25f), 1, 8000));
    Assets::Add("Test/Animator", std::make_shared<AnimatorController>("Controller"));
}
// Has to list the names added above. Mutate tries them in this order and takes the first that fits
// the field, so an asset added there but not here is never used.
const char* const kAssetNames[] = {"Test/Mesh", "Test/Material", "Test/RenderTexture", "Test/PhysicMaterial",
                                   "Test/PhysicsMaterial2D", "Test/Sprite", "Test/SpriteSheet", "Test/AudioClip",
                                   "Test/Animator"};

// Any value goes to 0.375, and 0.375 itself to 0.625, so the result always differs: 1 becomes
// 0.375. Both are sums of powers of two (3/8 and 5/8), which floats hold exactly, so a trip
// through text cannot blur them. Both also lie between 0 and 1, which suits fields limited to that
// range.
float Away(float v) { return v == 0.375f ? 0.625f : 0.375f; }

// Moves a value away from what it holds. Returns false where it cannot (a
// reference with nothing of its kind to point at).
bool Mutate(void* value, const FieldType& t, GameObject& probe) {
    // The kind tells what the untyped pointer really points at, so each case casts to just that
    // type. A new kind needs a case here, or its fields count as unmoved.
    switch (t.kind) {
    case FieldKind::Bool: *static_cast<bool*>(value) = !*static_cast<bool*>(value); return true;
    case FieldKind::Int: *static_cast<int*>(value) += 1; return true;
    case FieldKind::Int64: *static_cast<std::int64_t*>(value) += 1; return true;
    case FieldKind::Float: *static_cast<float*>(value) = Away(*static_cast<float*>(value)); return true;
    case FieldKind::Double: *static_cast<double*>(value) += 0.5; return true;
    case FieldKind::String: *static_cast<std::string*>(value) += "x"; return true;
    case FieldKind::Enum: {
        // An enum holding 1 goes to 2 and any other to 1, so 0 becomes 1. Whether it counts as
        // moved is up to enumSet.
        std::int64_t n = t.enumGet(value);
        return t.enumSet(value, n == 1 ? 2 : 1);
    }
    case FieldKind::Vector2: {
        auto& v = *static_cast<Vector2*>(value);
        v = Vector2(Away(v.x), Away(v.y));
        return true;
    }
    case FieldKind::Vector3: {
        auto& v = *static_cast<Vector3*>(value);
        v = Vector3(Away(v.x), Away(v.y), Away(v.z));
        return true;
    }
    case FieldKind::Vector4: {
        auto& v = *static_cast<Vector4*>(value);
        v = Vector4(Away(v.x), Away(v.y), Away(v.z), Away(v.w));
        return true;
    }
    case FieldKind::Vector2Int: *static_cast<Vector2Int*>(value) += Vector2Int(1, 2); return true;
    case FieldKind::Vector3Int: *static_cast<Vector3Int*>(value) += Vector3Int(1, 2, 3); return true;
    // Four halves make a rotation of length 1 (4 * 0.25), so normalising it on the way in or out
    // changes nothing.
    case FieldKind::Quaternion: *static_cast<Quaternion*>(value) = Quaternion(0.5f, 0.5f, 0.5f, 0.5f); return true;
    case FieldKind::Color: {
        auto& c = *static_cast<Color*>(value);
        c = Color(Away(c.r), Away(c.g), Away(c.b), Away(c.a));
        return true;
    }
    case FieldKind::Curve: {
        auto& c = *static_cast<AnimationCurve*>(value);
        c = AnimationCurve({Keyframe(0, 0.25f), Keyframe(1, 0.75f)});
        return true;
    }
    case FieldKind::Record: {
        bool any = false;
        // Works through the record's fields in turn, and one that moves is enough. The |= is
        // deliberate: with || the fields after the first success would be left at their defaults.
        for (const Field& f : CollectFields(value, t.visit)) any |= Mutate(f.value, *f.type, probe);
        return any;
    }
    case FieldKind::List:
        // Cut or grown to exactly one element, which is then moved away from its default, so the
        // list differs whether it was empty or already had one.
        t.listResize(value, 1);
        return Mutate(t.listAt(value, 0), *t.element, probe);
    case FieldKind::ObjectRef:
        if (t.refTarget == RefTarget::GameObject || t.refTarget == RefTarget::Component) {
            // References into the scene can only point at the probe itself or at one of its
            // components; the first that the field accepts is taken.
            if (t.refAccepts(&probe)) return t.refSet(value, &probe);
            for (const auto& c : probe.allComponents())
                if (t.refAccepts(c.get())) return t.refSet(value, c.get());
            // Nothing on the probe fits, so the field has to appear in the row's unreachable set.
            return false;
        }
        // References to assets try the named test assets in turn; a name whose asset the field
        // does not accept gives null and the search goes on.
        for (const char* name : kAssetNames)
            if (Object* a = Assets::Load(*t.refType, false, name, t.refAccepts)) return t.refSet(value, a);
        return false;
    case FieldKind::TemplateRef: return false;
    }
    return false;
}

// Matches the exact class, so a component derived from the wanted one is not taken in its place.
// Gives null when there is none.
Component* FindOfType(GameObject& go, const std::type_info& type) {
    for (const auto& c : go.allComponents())
        if (typeid(*c) == type) return c.get();
    return nullptr;
}

Json ProbeTemplate(const TypeEntry& entry, const Json& fields) {
    // Anything but an object, such as the nullptr passed for the first build, means no fields, so
    // the component comes up with its defaults.
    Json component = fields.is_object() ? fields : Json::object();
    component["class"] = entry.name;
    Json root = {{"name", "Probe"}};
    // A transform is not listed among the components: a RectTransform goes into the template's
    // "transform" slot, and a plain Transform adds nothing as every object has one.
    if (entry.name == "RectTransform" || entry.name == "Transform") {
        if (entry.name == "RectTransform") root["transform"] = component;
    } else {
        root["components"] = Json::array({component});
    }
    return root;
}

struct ComponentFieldsTest : ::testing::Test {
    testing_support::TestWorld world;
    void SetUp() override {
        Resources::Install();
        RegisterRenderTypes();
        RegisterPhysicsTypes();
        RegisterUiTypes();
        // These modules register when their classes are linked in.
        std::make_unique<ParticleSystem>().reset();
        // Making one and dropping it at once is enough: using the constructor makes the linker
        // take in the class's object file, and with it the code that registers the class.
        std::make_unique<Animator>().reset();
        std::make_unique<AudioSource>().reset();
        AddTestAssets();
    }
    // The test assets sit in a static store, so they are taken out again before another test looks
    // names up there.
    void TearDown() override { Assets::Clear(); }
};

TEST_F(ComponentFieldsTest, EveryRegisteredEngineComponentIsInTheTable) {
    std::set<std::string> listed;
    for (const auto& c : kCases) listed.insert(c.name);
    for (const std::string& name : TypeRegistry::Names(TypeCategory::Component)) {
        // A component may be registered under a name other than its class name; such entries are
        // skipped below and need no row.
        const TypeEntry* e = TypeRegistry::Find(name);
        ASSERT_NE(e, nullptr);
        // Test-only classes live outside the engine namespace.
        if (ClassNameOf(*e->type) != name || std::string(e->type->name()).find("engine") == std::string::npos)
            continue;
        EXPECT_TRUE(listed.count(name)) << name << " is registered but not in the round-trip table";
    }
}

// Each component goes through three states: built with defaults, moved away from them, and read
// back, once through a template and once through Instantiate. They are compared as JSON, so one
// comparison covers every written field, whatever its type.
TEST_F(ComponentFieldsTest, FieldsAwayFromDefaultsSurviveJsonAndCopies) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const TypeEntry* entry = TypeRegistry::Find(c.name);
        ASSERT_NE(entry, nullptr) << c.name << " is not registered";
        ASSERT_EQ(entry->category, TypeCategory::Component);

        Ref<GameObject> original = Templates::Build(ProbeTemplate(*entry, nullptr), c.name);
        ASSERT_TRUE(original);
        // Looked up by type, as the object holds at least a transform besides the component under
        // test.
        Component* made = FindOfType(*original, *entry->type);
        ASSERT_NE(made, nullptr);
        // Has to be written before Mutate runs, as it is what the moved values are compared with.
        const Json defaults = WriteObjectFields(*made);

        std::set<std::string> unmoved;
        for (const Field& f : ObjectFields(*made))
            if (!Mutate(f.value, *f.type, *original)) unmoved.insert(f.name);
        EXPECT_EQ(unmoved, c.unreachable);
        const Json moved = WriteObjectFields(*made);
        // Mutate saying a field moved is not enough. This catches a value that changed in memory
        // but is written as before, which would make the round trip below pass without testing it.
        for (auto it = defaults.begin(); it != defaults.end(); ++it)
            if (!c.unreachable.count(it.key())) {
                EXPECT_NE(moved.at(it.key()), it.value()) << it.key() << " kept its default";
            }

        Ref<GameObject> rebuilt = Templates::Build(ProbeTemplate(*entry, moved), c.name);
        ASSERT_TRUE(rebuilt);
        Component* read = FindOfType(*rebuilt, *entry->type);
        ASSERT_NE(read, nullptr);
        // On failure the message shows the JSON that went in, next to the difference.
        EXPECT_EQ(WriteObjectFields(*read), moved) << DumpJson(moved, 2);

        // Copies the live object instead of going through the template built above, so this tests
        // the second way of carrying fields over.
        Ref<GameObject> copy = Instantiate(*original.Get());
        ASSERT_TRUE(copy);
        Component* copied = FindOfType(*copy, *entry->type);
        ASSERT_NE(copied, nullptr);
        Json copiedJson = WriteObjectFields(*copied);
        // References to the original's own objects point at the copy's.
        EXPECT_EQ(copiedJson, moved) << DumpJson(copiedJson, 2);
        // Removed at once, so that the objects of one row do not pile up in the world while the
        // next is tested.
        DestroyImmediate(original.Get());
        DestroyImmediate(rebuilt.Get());
        DestroyImmediate(copy.Get());
    }
}

} // namespace
} // namespace engine_serial_test
