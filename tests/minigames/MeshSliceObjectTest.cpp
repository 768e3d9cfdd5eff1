/*
 * Cuts a box-shaped piece with world planes and checks the outcome: two loose bodies, a piece left
 * whole, or a logged refusal. Board builds the scene for the slicer tests, with one resting piece
 * already listed in the static CuttingIngredient::cutPieces. A cut takes a plane and a request id,
 * turns the piece itself into the positive half, makes a new object for the negative half and
 * hands both to the callback. Other tests call SliceRequest directly, check how a world plane is
 * carried into mesh space, and build a piece from a JSON template.
 */
#include <gtest/gtest.h>

#include "engine/math/Quat.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"
#include "engine/serial/Template.h"
#include "minigames/CuttingIngredient.h"
#include "minigames/MeshSliceObject.h"
#include "minigames/MinigameTypes.h"
#include "tests/support/TestWorld.h"
#include "tools/SliceIdProvider.h"
#include "tools/SliceMassFixer.h"
#include "tools/SliceRequest.h"
#include "tools/Sliceable.h"
#include "tools/ToolsTypes.h"

using namespace engine;

namespace {

// The world is declared first, so it exists before any object is made and is destroyed after the
// references to them. The pieces member is a reference to the static list, not a copy, so the
// tests see what the slicer adds.
struct Board {
    testing_support::TestWorld tw;
    Ref<GameObject> level, carrot;
    Ref<MeshSliceObject> slicer;
    std::vector<Ref<Rigidbody>>& pieces = CuttingIngredient::cutPieces;

    Board() {
        RegisterToolsTypes();
        RegisterMinigameTypes();
        level = GameObject::Create("Level");
        level->transform()->SetPosition(Vector3(3, 1, 0));
        // The quarter turn makes local and world axes differ, so a plane used without conversion
        // to mesh space would cut across the wrong axis.
        level->transform()->SetRotation(Euler(0, 90, 0));
        carrot = GameObject::Create("Carrot");
        carrot->transform()->SetParent(level->transform(), false);
        carrot->transform()->SetLocalPosition(Vector3(0, 0.5f, 0));
        carrot->transform()->SetLocalScale(Vector3(2, 1, 1));
        // A layer other than the default shows whether the new half takes its layer from the
        // original.
        carrot->SetLayer(3);
        carrot->AddComponent<MeshFilter>()->SetSharedMesh(Mesh::BuildPrimitive(PrimitiveType::Cube));
        carrot->AddComponent<MeshRenderer>();
        carrot->AddComponent<BoxCollider>();
        auto body = carrot->AddComponent<Rigidbody>();
        // The whole piece rests in place; a cut has to undo both settings before the halves can
        // fall.
        body->SetIsKinematic(true);
        body->SetUseGravity(false);
        carrot->AddComponent<SliceMassFixer>()->density = 3.0f;
        slicer = carrot->AddComponent<MeshSliceObject>();
        // Assigning replaces whatever the static list held, and listing the body in advance lets a
        // test check that a cut does not add it twice.
        pieces = {body};
        tw.Step();
    }
    // The destructor body runs before the members are destroyed, so the static list lets go of the
    // bodies while their world still exists.
    ~Board() { pieces.clear(); }
};

// The vertical world plane x = x0, positive toward +x.
Plane WorldX(float x0) {
    // The distance of a point p is p.x - x0: for x0 = 3.2, a point at x = 3.5 gets +0.3.
    return Plane(Vector3(1, 0, 0), -x0);
}

} // namespace

TEST(MeshSliceObject, AStrokeCutsThePieceIntoTwoLoosePiecesRegisteredOnce) {
    Board b;
    EXPECT_NEAR(b.carrot->GetComponent<Rigidbody>()->mass(), 6.0f, 1e-4f); // volume 2 at density 3
    // Kept in a variable because the same id is sent a second time below, to show that a repeated
    // request does nothing.
    const int id = SliceIdProvider::NewId();
    int calls = 0;
    SliceResult got;
    // The carrot spans world x from 2.5 to 3.5 (its long local x axis lies along world z).
    b.slicer->Slice(WorldX(3.2f), id, [&](const SliceResult& r) {
        ++calls;
        got = r;
    });
    // Checked right after the call with no frame stepped, so the callback has to run before Slice
    // returns.
    ASSERT_EQ(calls, 1);
    ASSERT_TRUE(got.negative && got.positive);
    EXPECT_EQ(got.positive.Get(), b.carrot.Get());

    // The object itself is the positive half: new mesh and convex collider, its primitive collider gone.
    auto mesh = b.carrot->GetComponent<MeshFilter>()->sharedMesh();
    EXPECT_FALSE(b.carrot->GetComponent<BoxCollider>());
    auto collider = b.carrot->GetComponent<MeshCollider>();
    ASSERT_TRUE(collider);
    EXPECT_TRUE(collider->convex());
    EXPECT_EQ(collider->sharedMesh<Mesh>(), mesh);
    auto world = b.carrot->transform();
    for (const Vector3& p : mesh->vertices())
        EXPECT_GT(world->TransformPoint(p).x, 3.2f - 1e-4f);

    // The other half sits where the carrot sits, and can be cut again.
    auto other = got.negative;
    EXPECT_EQ(other->transform()->parent().Get(), b.level->transform().Get());
    EXPECT_EQ(other->transform()->localPosition(), b.carrot->transform()->localPosition());
    EXPECT_EQ(other->transform()->localScale(), Vector3(2, 1, 1));
    EXPECT_EQ(other->layer(), 3);
    auto otherSlicer = other->GetComponent<MeshSliceObject>();
    ASSERT_TRUE(otherSlicer);
    // The new half carries the id of the cut that made it; a piece never cut holds -1.
    EXPECT_EQ(otherSlicer->_sliceId, id);
    EXPECT_EQ(other->GetComponents<Sliceable>().size(), 1u); // the plain one made by the slicer is gone
    for (const Vector3& p : other->GetComponent<MeshFilter>()->sharedMesh()->vertices())
        EXPECT_LT(other->transform()->TransformPoint(p).x, 3.2f + 1e-4f);

    // Masses follow the volumes and add up to the whole's; both fall freely.
    auto a = other->GetComponent<Rigidbody>(), bBody = b.carrot->GetComponent<Rigidbody>();
    ASSERT_TRUE(a && bBody);
    EXPECT_NEAR(a->mass() + bBody->mass(), 6.0f, 1e-3f);
    // The cut at 3.2 splits the width from 2.5 to 3.5 into 0.7 and 0.3. With a cross-section of 2
    // and density 3 that gives masses of 4.2 and 1.8.
    EXPECT_NEAR(bBody->mass() / a->mass(), 0.3f / 0.7f, 1e-3f);
    for (auto& body : {a, bBody}) {
        EXPECT_FALSE(body->isKinematic());
        EXPECT_TRUE(body->useGravity());
    }
    ASSERT_EQ(b.pieces.size(), 2u);
    EXPECT_EQ(b.pieces[0], bBody); // already listed: not added again
    EXPECT_EQ(b.pieces[1], a);
    EXPECT_EQ(b.tw.log.CountContaining("Slice: Carrot"), 1);

    // The same request again is ignored; a new one cuts again.
    b.slicer->Slice(WorldX(3.0f), id, nullptr);
    EXPECT_EQ(b.pieces.size(), 2u);
    // The positive half now spans 3.2 to 3.5, so a plane at 3.3 passes through it and adds one
    // more body. No callback is needed for a cut.
    b.slicer->Slice(WorldX(3.3f), SliceIdProvider::NewId(), nullptr);
    EXPECT_EQ(b.pieces.size(), 3u);
    const float y = b.carrot->transform()->position().y;
    b.tw.Step(30);
    EXPECT_LT(b.carrot->transform()->position().y, y); // they drop
}

TEST(MeshSliceObject, MissesAndRefusalsLeaveThePieceWhole) {
    Board b;
    // Holds the mesh itself, so the later comparison shows that the piece still uses the very same
    // mesh and not an equal copy.
    const auto before = b.carrot->GetComponent<MeshFilter>()->sharedMesh();
    int calls = 0;
    // The piece ends at x = 3.5, so this plane misses it; a miss is silent for the caller, whose
    // callback is not run.
    b.slicer->Slice(WorldX(10.0f), SliceIdProvider::NewId(), [&](const SliceResult&) { ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(b.pieces.size(), 1u);
    EXPECT_EQ(b.carrot->GetComponent<MeshFilter>()->sharedMesh(), before);
    EXPECT_TRUE(b.carrot->GetComponent<BoxCollider>());

    // No normals on the mesh: refused with a line, nothing thrown.
    auto bare = std::make_shared<Mesh>(*before);
    // The normals are removed from a copy, since the original mesh is still shared through the
    // before pointer.
    bare->SetNormals({});
    b.carrot->GetComponent<MeshFilter>()->SetSharedMesh(bare);
    // This plane runs through the middle of the piece, so missing normals are the only reason left
    // to refuse it.
    b.slicer->Slice(WorldX(3.0f), SliceIdProvider::NewId(), [&](const SliceResult&) { ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(b.tw.log.Contains("Carrot cannot be cut: its mesh lacks a normal on every vertex"));

    // An object that is not sliceable at all: the slicer's error is caught and logged.
    auto stone = GameObject::Create("Stone");
    stone->AddComponent<MeshFilter>()->SetSharedMesh(Mesh::BuildPrimitive(PrimitiveType::Cube));
    stone->AddComponent<MeshRenderer>();
    // The plane passes through the stone's centre, so the refusal comes from the missing Sliceable
    // component and not from a miss.
    EXPECT_NO_THROW(SliceRequest::Slice(stone, WorldX(0.0f), [&](const SliceResult&) { ++calls; }));
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(b.tw.log.Contains("Stone: Cannot slice non sliceable object"));
    // An empty object reference and an empty callback together must also be tolerated.
    EXPECT_NO_THROW(SliceRequest::Slice(Ref<GameObject>(), WorldX(0.0f), nullptr));
}

TEST(SliceRequest, WorldPlanesBecomeMeshPlanesWithTheSamePositiveSide) {
    testing_support::TestWorld tw;
    auto parent = GameObject::Create("Parent");
    // Uneven scale above a rotated child shears it, so the plane's normal cannot simply be rotated
    // back into mesh space; the full matrix has to be applied.
    parent->transform()->SetLocalScale(Vector3(1, 2, 3));
    auto go = GameObject::Create("Object");
    go->transform()->SetParent(parent->transform(), false);
    go->transform()->SetLocalPosition(Vector3(1, -2, 0.5f));
    go->transform()->SetLocalRotation(Euler(20, 40, 10));
    go->transform()->SetLocalScale(Vector3(0.5f, 2, 1));
    const Plane world(Normalized(Vector3(1, 0.5f, -0.2f)), 0.7f);
    Plane local;
    ASSERT_TRUE(SliceRequest::ToMeshPlane(*go->transform(), world, local));
    EXPECT_NEAR(glm::length(local.normal), 1.0f, 1e-5f);
    // The mesh-space distance is the world one divided by one constant, the same for every point.
    float ratio = 0;
    for (const Vector3& p :
         {Vector3(0, 0, 0), Vector3(1, 2, 3), Vector3(-2, 0.5f, 1), Vector3(0.3f, -1, -4)}) {
        const float w = world.GetDistanceToPoint(go->transform()->TransformPoint(p));
        const float l = local.GetDistanceToPoint(p);
        EXPECT_EQ(w > 0, l > 0);
        // Zero means the ratio is not set yet, so the first point provides it. That point, the
        // mesh origin, lies at world (1, -4, 1.5), about -0.44 from the plane, so the division is
        // sound.
        if (ratio == 0) ratio = l / w;
        EXPECT_NEAR(l / w, ratio, 1e-4f);
    }
    // Zero scale squeezes the whole mesh into one point, so no mesh plane matches the world one
    // and the conversion reports failure.
    go->transform()->SetLocalScale(Vector3(0, 0, 0));
    EXPECT_FALSE(SliceRequest::ToMeshPlane(*go->transform(), world, local));
}

TEST(MeshSliceObject, TemplatesNameThePieceAndItsFields) {
    testing_support::TestWorld tw;
    // The template names its components by class, so the types must be registered before it is
    // built.
    RegisterToolsTypes();
    RegisterMinigameTypes();
    auto description = ParseJson(R"({"name": "Carrot", "components": [
        {"class": "MeshSliceObject", "_isSolid": false, "_smoothVertices": true},
        {"class": "SliceMassFixer", "density": 2.5}]})",
                                 "test");
    ASSERT_TRUE(description);
    auto carrot = Templates::Build(*description, "test");
    ASSERT_TRUE(carrot) << tw.log.Dump();
    auto piece = carrot->GetComponent<MeshSliceObject>();
    ASSERT_TRUE(piece);
    EXPECT_FALSE(piece->IsSolid());
    EXPECT_TRUE(piece->SmoothVertices());
    // The template leaves this field out; -1 is its value before the first cut.
    EXPECT_EQ(piece->_sliceId, -1);
    EXPECT_EQ(carrot->GetComponent<SliceMassFixer>()->density, 2.5f);
    EXPECT_EQ(tw.log.Count(LogLevel::Error), 0) << tw.log.Dump();
}
