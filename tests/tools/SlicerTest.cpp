/*
 * Cuts cubes with planes through Slicer and checks the two pieces: triangle counts, closed
 * surfaces, normals, names, placement and physics parts. Element 0 of the result lies on the
 * plane's positive side and element 1 on the negative side. Slice returns the pieces, while
 * AsyncSlice hands them to a callback and makes none when the plane misses. An object without a
 * Sliceable raises an exception, whereas an unusable mesh is logged and gives empty references.
 * Object counts taken before and after a call show whether a refused or missed cut left anything
 * in the world.
 */
#include <gtest/gtest.h>

#include "SliceTestKit.h"
#include "engine/math/Quat.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "tests/support/TestWorld.h"
#include "tools/NotSupportedException.h"
#include "tools/Sliceable.h"
#include "tools/Slicer.h"

using namespace engine;
using namespace slice_test;

namespace {

// The defaults give a solid cube with hard edges, which most of the cases cut as it is.
Ref<GameObject> SliceableCube(const std::string& name, bool solid = true, bool reverse = false,
                              bool smooth = false) {
    auto go = MeshObject(name, Cube());
    auto s = go->AddComponent<Sliceable>();
    s->SetIsSolid(solid);
    s->SetReverseWireTriangles(reverse);
    s->SetSmoothVertices(smooth);
    return go;
}

// True when one component is 1 or -1 and the other two are 0, each within 1e-5. A normal blended
// across a cube edge, such as (0.707, 0.707, 0), fails at its first component.
bool IsUnitAxis(const Vector3& n) {
    int ones = 0;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(std::fabs(n[i]) - 1.0f) < 1e-5f)
            ++ones;
        else if (std::fabs(n[i]) > 1e-5f)
            return false;
    }
    return ones == 1;
}

// Counts objects by their transforms, so pieces left behind by a call show as a higher number.
size_t ObjectCount() {
    return World::Get().FindObjectsOfType<Transform>(true).size();
}

} // namespace

TEST(Slicer, CutsCubesAsEachCaseSays) {
    struct Case {
        const char* label;
        Plane plane;
        bool solid, reverse, smooth;
        int positiveTriangles, negativeTriangles;
        bool closed;
    };
    // With this normal, a point's distance is its y plus the plane's second argument. For -2 the
    // cube's highest point, y = 0.5, gives -1.5, so the whole cube is on the negative side.
    const Vector3 up(0, 1, 0);
    const Case cases[] = {
        // Eight split side triangles make 24, the top and bottom 4 stay whole, and each half gets 8 cap
        // triangles.
        {"solid at y = 0", Plane(up, 0.0f), true, false, false, 22, 22, true},
        {"solid, oblique", Plane(Normalized(Vector3(1, 2, 0.5f)), 0.1f), true, false, false, -1, -1, true},
        {"solid, smoothed", Plane(up, 0.0f), true, false, true, 22, 22, true},
        {"open", Plane(up, 0.0f), false, false, false, 14, 14, false},
        {"open, double-sided", Plane(up, 0.0f), false, true, false, 28, 28, false},
        {"solid, missing above", Plane(up, -2.0f), true, false, false, 0, 12, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        testing_support::TestWorld tw;
        auto cube = SliceableCube("Cube", c.solid, c.reverse, c.smooth);
        auto pieces = Slicer::Slice(c.plane, cube);
        ASSERT_TRUE(pieces[0] && pieces[1]);
        auto pos = MeshOf(pieces[0]), neg = MeshOf(pieces[1]);
        // A count of -1 means the number is not checked, as for the oblique cut. For y = 0 each
        // half gets 12 of the 24 split triangles, 2 whole ones and 8 for the cap, 22 in all;
        // without a cap it is 14, and 28 when each has a back face.
        if (c.positiveTriangles >= 0) {
            EXPECT_EQ(pos->triangleCount(), c.positiveTriangles);
            EXPECT_EQ(neg->triangleCount(), c.negativeTriangles);
        }
        for (auto* half : {pos.get(), neg.get()}) {
            // IsClosed answers false for an empty mesh, so the empty half of the missed cut would
            // fail a case marked as closed.
            if (half->vertexCount() == 0) continue;
            // A double-sided half pairs every edge with its own back face.
            if (!c.reverse) {
                EXPECT_EQ(IsClosed(*half), c.closed);
            }
            for (const Vector3& n : half->normals())
                EXPECT_NEAR(glm::length(n), 1.0f, 1e-5f);
            for (const Vector3& p : half->vertices()) {
                // The vertices are in the mesh's own space, as the plane is, so the distance needs
                // no transform. The small tolerance admits points that lie on the cut itself.
                const float d = c.plane.GetDistanceToPoint(p);
                EXPECT_TRUE(half == pos.get() ? d > -1e-5f : d < 1e-5f) << p.x << " " << p.y << " " << p.z;
            }
        }
        if (c.closed) {
            // The cube has a volume of 1. The halves must add up to it, and an inverted half would
            // count as negative.
            EXPECT_NEAR(SignedVolume(*pos) + SignedVolume(*neg), 1.0f, 1e-4f);
        }
        if (c.reverse) {
            // Twice what the same open cut gives without the copy.
            auto plain = SliceableCube("Plain", false, false);
            auto once = Slicer::Slice(c.plane, plain);
            EXPECT_EQ(pos->vertexCount(), 2 * MeshOf(once[0])->vertexCount());
            EXPECT_EQ(neg->vertexCount(), 2 * MeshOf(once[1])->vertexCount());
        }
    }
}

TEST(Slicer, CapsFaceOutOfEachHalfAndHardEdgesKeepTheirNormals) {
    testing_support::TestWorld tw;
    auto pieces = Slicer::Slice(Plane(Vector3(0, 1, 0), 0.0f), SliceableCube("Cube"));
    for (int side = 0; side < 2; ++side) {
        auto mesh = MeshOf(pieces[side]);
        const auto& v = mesh->vertices();
        const auto& n = mesh->normals();
        const auto t = mesh->triangles();
        // Each cap closes its half from the cut side, so its normal points away from the material:
        // down for the upper half, up for the lower.
        const float outward = side == 0 ? -1.0f : 1.0f; // the cap of the upper half faces down
        int caps = 0;
        for (size_t i = 0; i < t.size(); i += 3) {
            const size_t a = size_t(t[i]), b = size_t(t[i + 1]), c = size_t(t[i + 2]);
            const Vector3 face = Normalized(glm::cross(v[b] - v[a], v[c] - v[a]));
            // A triangle with all three corners at y = 0 belongs to the cap. Side triangles touch
            // the cut with two corners at most, unless they have collapsed.
            if (std::fabs(v[a].y) < 1e-6f && std::fabs(v[b].y) < 1e-6f && std::fabs(v[c].y) < 1e-6f) {
                ++caps;
                EXPECT_NEAR(face.y, outward, 1e-4f);
                for (size_t k : {a, b, c})
                    EXPECT_NEAR(n[k].y, outward, 1e-5f);
                continue;
            }
            // A sliver without area has no direction to compare the corner normals with.
            if (glm::length(face) < 0.5f) continue;
            // A side or end face: every corner keeps the face's own flat normal.
            for (size_t k : {a, b, c}) {
                EXPECT_TRUE(IsUnitAxis(n[k]));
                // Being an axis is not enough, since a corner could carry the normal of a
                // neighbouring face; it must also agree with the winding.
                EXPECT_GT(glm::dot(n[k], face), 0.9999f);
            }
        }
        // As many cap triangles as there are side triangles crossed by the plane.
        EXPECT_EQ(caps, 8);
    }

    // A cut that misses keeps each of the cube's 24 corners with its own normal and UV.
    auto whole = Slicer::Slice(Plane(Vector3(0, 1, 0), -2.0f), SliceableCube("Whole"));
    auto kept = MeshOf(whole[1]);
    auto source = Cube();
    // Fatal, because the loop below reads 24 entries from each list.
    ASSERT_EQ(kept->vertexCount(), 24);
    for (size_t i = 0; i < 24; ++i) {
        // Compared index by index and without a tolerance, so the untouched half has to keep the
        // source's vertex order and exact values.
        EXPECT_EQ(kept->vertices()[i], source->vertices()[i]);
        EXPECT_EQ(kept->normals()[i], source->normals()[i]);
        EXPECT_EQ(kept->uv()[i], source->uv()[i]);
    }
}

TEST(Slicer, PiecesAreNamedPlacedAndSetUpFromTheSource) {
    testing_support::TestWorld tw;
    auto parent = GameObject::Create("Board");
    parent->transform()->SetLocalScale(Vector3(2, 3, 2));
    parent->transform()->SetPosition(Vector3(1, 0, 0));
    auto log = SliceableCube("Log");
    log->SetTag("Ingredient");
    log->transform()->SetParent(parent->transform(), false);
    log->transform()->SetLocalPosition(Vector3(0, 1, 0));
    log->transform()->SetLocalRotation(Euler(0, 30, 0));
    log->transform()->SetLocalScale(Vector3(0.5f, 0.5f, 0.5f));
    auto sourceSliceable = log->GetComponent<Sliceable>();
    sourceSliceable->SetShareVertices(true);
    sourceSliceable->SetUseGravity(true);
    sourceSliceable->SetSmoothVertices(true);
    auto material = std::make_shared<Material>("Standard");
    log->GetComponent<MeshRenderer>()->SetSharedMaterials({material});

    // The plane is in the source's local space. The log sits at x = 1 in the world and does not
    // reach the world plane x = 0, yet both pieces below have a body, so the cut goes through its
    // own centre.
    auto pieces = Slicer::Slice(Plane(Vector3(1, 0, 0), 0.0f), log);
    ASSERT_TRUE(pieces[0] && pieces[1]);
    EXPECT_EQ(pieces[0]->name(), "Log_positive");
    EXPECT_EQ(pieces[1]->name(), "Log_negative");
    for (auto& piece : pieces) {
        auto t = piece->transform();
        // The pieces have no parent, but they take the source's world position and rotation and so
        // appear where it stands.
        EXPECT_FALSE(t->parent());
        EXPECT_NEAR(glm::distance(t->position(), log->transform()->position()), 0.0f, 1e-5f);
        // A quaternion and its negative describe the same rotation, so the sign of the dot product
        // is ignored.
        EXPECT_NEAR(std::fabs(glm::dot(t->rotation(), log->transform()->rotation())), 1.0f, 1e-5f);
        // The source's own local scale is copied; the parent's (2, 3, 2) is not multiplied in.
        EXPECT_EQ(t->localScale(), Vector3(0.5f));
        EXPECT_EQ(piece->tag(), "Ingredient");
        auto s = piece->GetComponent<Sliceable>();
        ASSERT_TRUE(s);
        // This setting is not handed on: the source has it set to true, while gravity, smoothing
        // and solidity carry over.
        EXPECT_FALSE(s->ShareVertices());
        EXPECT_TRUE(s->UseGravity());
        EXPECT_TRUE(s->SmoothVertices());
        EXPECT_TRUE(s->IsSolid());
        EXPECT_EQ(piece->GetComponent<MeshRenderer>()->sharedMaterials().front(), material);
        auto collider = piece->GetComponent<MeshCollider>();
        ASSERT_TRUE(collider);
        // A moving rigid body needs a convex shape for its mesh collider, so collisions follow the
        // hull of the piece.
        EXPECT_TRUE(collider->convex());
        EXPECT_EQ(collider->sharedMesh<Mesh>(), MeshOf(piece));
        auto body = piece->GetComponent<Rigidbody>();
        ASSERT_TRUE(body);
        EXPECT_TRUE(body->useGravity());
        EXPECT_EQ(body->interpolation(), RigidbodyInterpolation::Interpolate);
    }
    // The source is left as it was.
    EXPECT_EQ(MeshOf(log)->triangleCount(), 12);
    EXPECT_EQ(log->transform()->parent().Get(), parent->transform().Get());

    // A piece can be cut again.
    auto again = Slicer::Slice(Plane(Vector3(0, 0, 1), 0.0f), pieces[0]);
    ASSERT_TRUE(again[0] && again[1]);
    EXPECT_EQ(again[0]->name(), "Log_positive_positive");
    tw.Step(3); // the bodies simulate on their convex hulls
}

TEST(Slicer, AMissLeavesOneEmptyPieceInertAndMakesNothingAsynchronously) {
    testing_support::TestWorld tw;
    auto cube = SliceableCube("Cube");
    const Plane above(Vector3(0, 1, 0), -2.0f);
    auto pieces = Slicer::Slice(above, cube);
    ASSERT_TRUE(pieces[0] && pieces[1]);
    EXPECT_EQ(MeshOf(pieces[0])->vertexCount(), 0);
    // The empty half still gets an object, but with no vertices there is no hull to build, so it
    // has neither a collider nor a body.
    EXPECT_FALSE(pieces[0]->GetComponent<MeshCollider>());
    EXPECT_FALSE(pieces[0]->GetComponent<Rigidbody>());
    EXPECT_TRUE(pieces[1]->GetComponent<MeshCollider>());
    EXPECT_TRUE(pieces[1]->GetComponent<Rigidbody>());

    // Taken after the direct Slice, so its two pieces are already part of the count.
    const size_t before = ObjectCount();
    int calls = 0;
    Slicer::AsyncSlice(above, cube, [&](const Slicer::Pieces&) { ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(ObjectCount(), before);

    Slicer::AsyncSlice(Plane(Vector3(0, 1, 0), 0.0f), cube, [&](const Slicer::Pieces& made) {
        ++calls;
        EXPECT_EQ(made[0]->name(), "Cube_positive");
        EXPECT_TRUE(made[0]->activeSelf() && made[1]->activeSelf());
        EXPECT_TRUE(made[1]->GetComponent<Rigidbody>());
    });
    // Checked with no frame step in between: the callback has run by the time AsyncSlice returns,
    // which also keeps the captured reference to calls valid.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ObjectCount(), before + 2);
    // Without a callback the pieces are still made, two more than before. The cube can be cut
    // again because slicing leaves it in place.
    Slicer::AsyncSlice(Plane(Vector3(0, 1, 0), 0.0f), cube, nullptr);
    EXPECT_EQ(ObjectCount(), before + 4);
}

TEST(Slicer, RefusesWhatItCannotCut) {
    testing_support::TestWorld tw;
    auto plain = MeshObject("Plain", Cube());
    const size_t before = ObjectCount();
    try {
        Slicer::Slice(Plane(), plain);
        // Reached only when nothing was thrown.
        ADD_FAILURE() << "no error";
    } catch (const NotSupportedException& e) {
        EXPECT_STREQ(e.what(),
                     "Cannot slice non sliceable object, add the sliceable script to the object or inherit "
                     "from sliceable to support slicing");
    }
    EXPECT_THROW(Slicer::AsyncSlice(Plane(), plain, nullptr), NotSupportedException);
    // Both refusals come before any piece is created.
    EXPECT_EQ(ObjectCount(), before);

    // Meshes without a normal or a UV on every vertex, and objects without a mesh, stay whole.
    auto noUv = Cube();
    noUv->SetUVs({});
    auto noNormals = Cube();
    noNormals->SetNormals({});
    for (auto mesh : {noUv, noNormals, std::shared_ptr<Mesh>()}) {
        auto go = MeshObject("Bad", mesh);
        go->AddComponent<Sliceable>();
        const size_t count = ObjectCount();
        // Cleared for each mesh, since all three objects have the same name and earlier messages
        // would add to the count.
        tw.log.Clear();
        auto pieces = Slicer::Slice(Plane(), go);
        EXPECT_FALSE(pieces[0] || pieces[1]);
        int calls = 0;
        Slicer::AsyncSlice(Plane(), go, [&](const Slicer::Pieces&) { ++calls; });
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(ObjectCount(), count);
        // One message from Slice and one from AsyncSlice.
        EXPECT_EQ(tw.log.CountContaining("Slicer: Bad cannot be cut"), 2) << tw.log.Dump();
    }
    // A null object gives an empty result and, unlike an object without a Sliceable, no exception.
    EXPECT_FALSE(Slicer::Slice(Plane(), Ref<GameObject>())[0]);
}
