/*
 * Lays cube pieces around a knife's blade, makes one cut attempt and checks which of them were
 * sliced. The bench builds the world, the knife and its two pivots; pieces are added next, the
 * world steps once, and then the attempt is made. Results are read from the slice log, the piece's
 * slice id, where -1 means uncut, and the static list of cut pieces. That list outlives a bench,
 * so the bench empties it when it goes. The blade's plane and a knife missing a pivot have tests
 * of their own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"
#include "minigames/CuttingIngredient.h"
#include "minigames/Knife.h"
#include "minigames/MeshSliceObject.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {

// A knife whose blade runs along +z from its base at the origin to its tip at
// z = 3, both pivots at height 0.1.
struct Bench {
    // Declared first, so the world exists before the constructor creates objects in it and is
    // destroyed after the other members.
    testing_support::TestWorld tw;
    Ref<Knife> knife;

    // The pivots are children of the knife with local positions, so turning or moving the knife
    // carries the blade along; the plane test relies on this.
    Bench() {
        auto go = GameObject::Create("Knife");
        knife = go->AddComponent<Knife>();
        auto tip = GameObject::Create("Tip");
        tip->transform()->SetParent(go->transform().Get(), false);
        tip->transform()->SetLocalPosition(Vector3(0, 0.1f, 3));
        auto base = GameObject::Create("Base");
        base->transform()->SetParent(go->transform().Get(), false);
        base->transform()->SetLocalPosition(Vector3(0, 0.1f, 0));
        knife->tipPivot = tip->transform();
        knife->basePivot = base->transform();
    }
    // This body runs before the world member is destroyed, so the static list lets go of its
    // pieces while their world still exists, and the next bench starts its count at zero.
    ~Bench() { CuttingIngredient::cutPieces.clear(); }

    // A kinematic cube piece of the given size centred at the given point.
    Ref<MeshSliceObject> Piece(const std::string& name, const Vector3& centre, const Vector3& size) {
        auto go = GameObject::Create(name);
        go->transform()->SetPosition(centre);
        go->transform()->SetLocalScale(size);
        go->AddComponent<MeshFilter>()->SetSharedMesh(Mesh::BuildPrimitive(PrimitiveType::Cube));
        go->AddComponent<MeshRenderer>();
        go->AddComponent<BoxCollider>();
        // Kinematic, so gravity doesn't shift the piece during the step before the cut.
        go->AddComponent<Rigidbody>()->SetIsKinematic(true);
        return go->AddComponent<MeshSliceObject>();
    }
};

} // namespace

// With a 30 degree turn and this position, the tip lands near (2.5, 2.1, 5.6) and the base at (1,
// 2.1, 3). A normal without a y part makes the plane vertical, unit length makes the distances
// true ones, and both pivots at distance zero put the blade in it.
TEST(Knife, TheBladesPlaneIsVerticalAlongTheBladeThroughTheTip) {
    Bench b;
    b.knife->transform()->SetRotation(Euler(0, 30, 0));
    b.knife->transform()->SetPosition(Vector3(1, 2, 3));
    const Plane plane = b.knife->BladePlane();
    EXPECT_NEAR(plane.normal.y, 0.0f, 1e-6f);
    EXPECT_NEAR(glm::length(plane.normal), 1.0f, 1e-6f);
    EXPECT_NEAR(plane.GetDistanceToPoint(b.knife->tipPivot->position()), 0.0f, 1e-5f);
    EXPECT_NEAR(plane.GetDistanceToPoint(b.knife->basePivot->position()), 0.0f, 1e-5f);
}

TEST(Knife, CutsEachPieceUnderTheBladeOnceWithItsOwnIdAndNothingBeyondTheTip) {
    struct Case {
        const char* name;
        std::vector<std::pair<Vector3, Vector3>> pieces; // centre, size
        std::vector<bool> cut;
    };
    // The side-by-side pieces are 0.4 tall, so the rays at 0.1 and 0.3 meet them and the one at
    // 0.5 passes over. They span z 0.5 to 1.1 and 1.7 to 2.3, both between base and tip.
    const std::vector<Case> cases = {
        // Tall enough for all three rays (heights 0.1, 0.3, 0.5) to pass through it.
        {"hit by all three rays", {{Vector3(0, 0.5f, 1.5f), Vector3(1, 1, 1)}}, {true}},
        {"side by side along the blade",
         {{Vector3(0, 0.2f, 0.8f), Vector3(1, 0.4f, 0.6f)}, {Vector3(0, 0.2f, 2.0f), Vector3(1, 0.4f, 0.6f)}},
         {true, true}},
        {"beyond the tip", {{Vector3(0, 0.2f, 4.0f), Vector3(1, 0.4f, 1)}}, {false}},
        {"behind the base", {{Vector3(0, 0.2f, -1.5f), Vector3(1, 0.4f, 1)}}, {false}},
        {"above the rays", {{Vector3(0, 1.5f, 1.5f), Vector3(1, 0.4f, 1)}}, {false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new bench for each case, so pieces and halves from one case can't be counted in the
        // next.
        Bench b;
        std::vector<Ref<MeshSliceObject>> pieces;
        for (size_t i = 0; i < c.pieces.size(); ++i)
            pieces.push_back(b.Piece("Piece" + std::to_string(i), c.pieces[i].first, c.pieces[i].second));
        b.tw.Step();
        b.knife->AttemptCut();
        std::set<int> ids;
        size_t expectedHalves = 0;
        for (size_t i = 0; i < pieces.size(); ++i) {
            const std::string name = "Piece" + std::to_string(i);
            // Exactly one log entry, even where three rays hit the same piece.
            EXPECT_EQ(b.tw.log.CountContaining("Slice: " + name), c.cut[i] ? 1 : 0) << name;
            if (c.cut[i]) {
                ids.insert(pieces[i]->_sliceId);
                expectedHalves += 2;
            } else {
                EXPECT_EQ(pieces[i]->_sliceId, -1) << name;
            }
        }
        // The set drops duplicates, so two pieces sharing an id would give a size of 1 where 2 is
        // expected.
        EXPECT_EQ(ids.size(), static_cast<size_t>(std::count(c.cut.begin(), c.cut.end(), true)));
        // Each cut adds two halves: two cut pieces make 4 entries, a miss leaves the list empty.
        EXPECT_EQ(CuttingIngredient::cutPieces.size(), expectedHalves);
    }
}

TEST(Knife, AKnifeWithoutPivotsCutsNothingAndSaysSo) {
    Bench b;
    // The same piece the three-ray case cuts, so here only the missing pivot can keep it whole.
    auto piece = b.Piece("Piece", Vector3(0, 0.5f, 1.5f), Vector3(1, 1, 1));
    // The base pivot stays set: lacking one of the two is enough to refuse the cut.
    b.knife->tipPivot = {};
    b.tw.Step();
    b.knife->AttemptCut();
    EXPECT_EQ(piece->_sliceId, -1);
    EXPECT_TRUE(b.tw.log.Contains("Knife: Knife lacks a tip or a base pivot"));
}
