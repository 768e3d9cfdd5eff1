// Generated mesh children: made, reused and trimmed to the meshes they show;
// components ensured or removed; a stencil kept across a change of material;
// mesh records found by name.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/Primitive.h"
#include "framework/DesignerTools.h"
#include "level/MeshAssetsUtility.h"
#include "level/MeshObject.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {

// gtest builds a new fixture for each test, so no objects carry over from one to the next;
// tw.Step() runs a frame, which the tests need before they can check deferred destroys.
class MeshObjectTest : public ::testing::Test {
protected:
    testing_support::TestWorld tw;
    // Makes n separate meshes named M0, M1 and so on, so a test can tell by pointer which mesh
    // went to which child; an n of 0 gives an empty list.
    static std::vector<std::shared_ptr<Mesh>> Meshes(int n) {
        std::vector<std::shared_ptr<Mesh>> out;
        for (int i = 0; i < n; ++i)
            out.push_back(std::make_shared<Mesh>("M" + std::to_string(i)));
        return out;
    }
};

// Runs FillMeshList over lists that are too long, too short or partly destroyed. Afterwards the
// list must be as long as the meshes, the callback must have run once per mesh in order, and the
// originals that survive must be the last ones: five children and three meshes keep children 2, 3
// and 4.
TEST_F(MeshObjectTest, FillMeshListMakesReusesAndTrimsChildrenOldestFirst) {
    struct Case {
        const char* what;
        int existing;
        int destroyed; // of the existing ones, the first few destroyed beforehand
        int meshes;
        int kept;      // index of the first surviving original child
    };
    const std::vector<Case> cases = {
        {"three meshes over five children: the first two go", 5, 0, 3, 2},
        {"a destroyed child is dropped, then the missing one made", 3, 1, 3, 1},
        {"more meshes than children", 1, 0, 3, 0},
        {"no meshes: every child goes", 2, 0, 0, 2},
    };
    for (const auto& c : cases) {
        auto parent = GameObject::Create("Parent");
        std::vector<Ref<MeshObject>> list;
        std::vector<Ref<MeshObject>> originals;
        for (int i = 0; i < c.existing; ++i) {
            auto go = GameObject::Create("Old");
            go->AddComponent<MeshFilter>();
            go->AddComponent<MeshRenderer>();
            originals.push_back(go->AddComponent<MeshObject>());
        }
        // The call changes list, so originals keeps its own references to tell afterwards which
        // children lived.
        list = originals;
        // DestroyImmediate acts at once, so the call meets references in list that are already
        // dead.
        for (int i = 0; i < c.destroyed; ++i)
            DestroyImmediate(originals[static_cast<size_t>(i)]->gameObject());
        const auto meshes = Meshes(c.meshes);
        std::vector<std::pair<MeshObject*, Mesh*>> setUp;
        // The callback records each child with the mesh it was given, which shows both the pairing
        // and the order.
        MeshAssets::Utility::FillMeshList<MeshObject>(
            "MeshObject", list, meshes, *parent->transform(),
            [&](MeshObject& o, const std::shared_ptr<Mesh>& m) { setUp.emplace_back(&o, m.get()); });
        ASSERT_EQ(list.size(), meshes.size()) << c.what;
        ASSERT_EQ(setUp.size(), meshes.size()) << c.what;
        for (size_t i = 0; i < meshes.size(); ++i) {
            EXPECT_EQ(setUp[i].first, list[i].Get()) << c.what;
            EXPECT_EQ(setUp[i].second, meshes[i].get()) << c.what << " mesh " << i;
            EXPECT_EQ(list[i]->transform()->parent().Get(), parent->transform().Get()) << c.what;
        }
        tw.Step(); // destroys made during play land at the end of the frame
        // Starts past the children destroyed beforehand, which are dead whatever the call does.
        for (int i = c.destroyed; i < c.existing; ++i) {
            // With kept 2 and 3 meshes, child 1 fails the first condition, while child 4 passes
            // both because 4 - 2 is below 3.
            const bool shouldLive = i >= c.kept && i - c.kept < c.meshes;
            EXPECT_EQ(static_cast<bool>(originals[static_cast<size_t>(i)]), shouldLive) << c.what << " child " << i;
        }
        // Guards both index expressions: in the case without meshes, list is empty and kept is one
        // past the last original.
        if (c.kept < c.existing && c.meshes > 0) {
            EXPECT_EQ(list[0].Get(), originals[static_cast<size_t>(c.kept)].Get()) << c.what;
        }
    }
}

TEST_F(MeshObjectTest, EnsureComponentAddsFindsOrRemoves) {
    auto go = GameObject::Create("Go");
    Ref<Unselect> ref;
    MeshAssets::Utility::EnsureComponent<Unselect>(false, *go, ref);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(go->GetComponent<Unselect>()) << "nothing to remove: nothing happens";

    MeshAssets::Utility::EnsureComponent<Unselect>(true, *go, ref);
    ASSERT_TRUE(ref);
    auto first = ref;
    // Starting from an empty reference makes the call look on the object itself; a second
    // component would have a different address.
    Ref<Unselect> again;
    MeshAssets::Utility::EnsureComponent<Unselect>(true, *go, again);
    EXPECT_EQ(again.Get(), first.Get()) << "the one on the object is found, not a second added";

    MeshAssets::Utility::EnsureComponent<Unselect>(false, *go, again);
    // The component goes at the end of the frame, and only then do the object's lookup and the
    // reference both come back empty.
    tw.Step();
    EXPECT_FALSE(go->GetComponent<Unselect>());
    EXPECT_FALSE(again);
}

TEST_F(MeshObjectTest, ANewMaterialKeepsTheStencilAndRenderQueue) {
    auto go = CreatePrimitive(PrimitiveType::Cube, "Road");
    auto obj = go->AddComponent<MeshObject>();
    EXPECT_EQ(obj->mr().Get(), go->GetComponent<MeshRenderer>().Get());
    EXPECT_EQ(obj->mf().Get(), go->GetComponent<MeshFilter>().Get());
    auto a = std::make_shared<Material>("Standard");
    obj->SetMaterial(a);
    obj->SetStencilAndRenderQueue(3, 2100);
    // This material never had a stencil or queue set, so the values read below can only have been
    // carried over by the object.
    auto b = std::make_shared<Material>("Standard");
    obj->SetMaterial(b);
    auto own = obj->mr()->material();
    EXPECT_FLOAT_EQ(own->GetFloat("_Stencil"), 3.0f);
    EXPECT_EQ(own->renderQueue(), 2100);
    EXPECT_NE(b->renderQueue(), 2100) << "on the renderer's own copy, not the shared material";
    EXPECT_TRUE(obj->hasStencil());
}

TEST_F(MeshObjectTest, MeshGroupsAndMeshRecords) {
    // Meshes and colliders as two groups under one object, "Colliders" first.
    auto root = GameObject::Create("Road");
    MeshAssets::MeshData md;
    md.meshes = Meshes(2);
    md.colliderMeshes = Meshes(1);
    std::vector<Ref<MeshObject>> objects;
    std::vector<Ref<MeshCollider>> colliders;
    Ref<Transform> meshes, cols;
    auto mat = std::make_shared<Material>("Standard");
    // Fills both lists and hands back the two group transforms through meshes and cols; two meshes
    // and one collider mesh give lists of two and one.
    MeshAssets::Utility::EnsureMeshes(md, objects, colliders, meshes, cols, *root->transform(), mat);
    ASSERT_EQ(root->transform()->childCount(), 2);
    EXPECT_EQ(root->transform()->GetChild(0)->gameObject()->name(), "Colliders");
    EXPECT_EQ(root->transform()->GetChild(1)->gameObject()->name(), "Meshes");
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[1]->mf()->sharedMesh(), md.meshes[1]);
    // Compared by pointer: the object shares mat itself, not a copy of it.
    EXPECT_EQ(objects[0]->mr()->sharedMaterial(), mat);
    EXPECT_TRUE(meshes->gameObject()->GetComponent<Unselect>());
    ASSERT_EQ(colliders.size(), 1u);

    // Records by name: the match, else the first, else none.
    std::vector<MeshAssets::MeshData> list(2);
    list[0].name = "A";
    list[1].name = "B";
    // The result points into the list, so it is good only until the vector is resized or
    // destroyed.
    EXPECT_EQ(MeshAssets::GetMeshDataFromList(list, "B"), &list[1]);
    EXPECT_EQ(MeshAssets::GetMeshDataFromList(list, "Nope"), &list[0]);
    std::vector<MeshAssets::MeshData> none;
    EXPECT_EQ(MeshAssets::GetMeshDataFromList(none, "A"), nullptr);

    // A template object's meshes by the names of the objects that carry them.
    auto g = GameObject::Create("Template");
    // The names decide the sorting: MeshCollider counts as both a mesh and a collider, and Other
    // as neither, so four objects give two of each.
    for (const char* n : {"RoadMesh", "RoadCollider", "MeshCollider", "Other"}) {
        auto c = CreatePrimitive(PrimitiveType::Cube, n);
        c->transform()->SetParent(g->transform(), false);
    }
    auto data = MeshAssets::GetMeshData(g.Get());
    EXPECT_EQ(data.name, "Template");
    EXPECT_EQ(data.meshes.size(), 2u) << "RoadMesh and MeshCollider";
    EXPECT_EQ(data.colliderMeshes.size(), 2u) << "RoadCollider and MeshCollider";
    EXPECT_TRUE(MeshAssets::GetMeshData(nullptr).meshes.empty());
}

} // namespace
