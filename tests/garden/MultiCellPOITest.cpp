// Sites larger than one cell: the secondary cells that answer through their
// owner, and the blueprint outline over a footprint.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/math/Quat.h"
#include "garden/sites/HiddenBuilding.h"
#include "level/MeshAssets.h"
#include "tests/support/Catalogues.h"
#include "garden/MultiCellPOI.h"
#include "tests/garden/GardenTestSupport.h"
#include "tests/support/TestWorld.h"

using engine::Ref;
using Cell = engine::Vector2Int;
using D = HiddenBuilding::Direction;
using P = HiddenBuilding::BuildingBlueprintType;

namespace {

// An owner whose per-cell answers the test sets.
class OwnerSite : public TestSite {
public:
    // Keyed by the garden's own coordinates, not by the offset inside the footprint.
    std::map<std::pair<int, int>, bool> walkableCells;
    int priority = 0;
    std::vector<Cell> tapped, started;
    // A cell the test never set reads as false, because the map's subscript adds a missing key
    // with that value, so secondary cells start out not walkable.
    bool IsWalkableMultiCell(Cell c) override { return walkableCells[{c.x, c.y}]; }
    int pritority() override { return priority; }
    void MultiCellWasTapped(Cell c) override { tapped.push_back(c); }
    // Only the cell is recorded. The brewling goes unused and neither callback is called, so a
    // test can pass null for all three.
    void OnMultiCellExecuteStart(Cell c, GardenBrewling*, Callback, Callback) override { started.push_back(c); }
};

// Members are built in the order written, so the world exists before the garden is made in it.
// They are destroyed in reverse, so the catalogue override goes before the templates it refers to.
class MultiCellTest : public ::testing::Test {
protected:
    testing_support::TestWorld tw;
    Ref<GardenController> garden = MakeGarden(6, 6);
    std::map<P, Ref<engine::GameObject>> pieces;
    std::unique_ptr<testing_support::CatalogueOverride<MeshAssets>> meshes;
    void SetUp() override {
        for (P p : {P::cornerPiece, P::straightPiece, P::middlePiece}) {
            auto go = engine::GameObject::Create("piece");
            // The tilt tells a kept template rotation from a reset one. A piece wrongly set to no
            // rotation at all would be 10 degrees off, a quaternion dot of about 0.996, which the
            // tolerance of 1e-4 used below rejects.
            go->transform()->SetRotation(engine::Euler(10.0f, 0.0f, 0.0f));
            pieces[p] = go;
        }
        meshes = std::make_unique<testing_support::CatalogueOverride<MeshAssets>>([this](MeshAssets& m) {
            for (auto& [type, go] : pieces) m.bluePrints.push_back({type, engine::TemplateRef<>(go)});
        });
    }

    // An owner at `at` with its secondary cells, as the controller places them.
    Ref<OwnerSite> Place(Cell at, Cell size) {
        // The owner takes the lowest x and y of the footprint, so each other cell is `at` plus a
        // non-negative offset. A size of 2 by 2 at (2, 2) adds secondary cells at (2, 3), (3, 2)
        // and (3, 3).
        auto owner = AddSite<OwnerSite>(garden, at, GardenGrid::CellType::HiddenBuilding, size);
        for (int x = 0; x < size.x; ++x)
            for (int y = 0; y < size.y; ++y) {
                if (x == 0 && y == 0) continue;
                const Cell c = at + Cell(x, y);
                // The record naming the owner is written before the site is added, since the new
                // MultiCellPOI takes its owner's position from it.
                garden->grid.GetCell(c)->data =
                    R"({"ownerGridPosition":{"x":)" + std::to_string(at.x) + R"(,"y":)" + std::to_string(at.y) + "}}";
                AddSite<MultiCellPOI>(garden, c, GardenGrid::CellType::MultiCell);
            }
        return owner;
    }
};

TEST_F(MultiCellTest, PiecesAndTurnsFollowThePlaceInTheFootprint) {
    // Degrees about the vertical axis; none where the piece keeps its template's turn.
    constexpr std::optional<float> kOwn;
    struct Want {
        Cell offset;
        D direction;
        P piece;
        std::optional<float> turn;
    };
    struct Row {
        Cell size;
        std::vector<Want> cells;
    };
    // A corner needs a neighbour both ways. In the 1 by 3 column the two end cells therefore count
    // as none and take the middle piece, and only the cell between them is vertical. A 2 by 2
    // square is all corners.
    const std::vector<Row> rows = {
        {{3, 3},
         {{{0, 0}, D::bottomLeftCorner, P::cornerPiece, -90.0f},
          {{2, 0}, D::bottomRighCorner, P::cornerPiece, -180.0f},
          {{0, 2}, D::topLeftCorner, P::cornerPiece, kOwn},
          {{2, 2}, D::topRightCorner, P::cornerPiece, 90.0f},
          {{1, 0}, D::horizontal, P::straightPiece, kOwn},
          {{1, 2}, D::horizontal, P::straightPiece, kOwn},
          {{0, 1}, D::vertical, P::straightPiece, 90.0f},
          {{2, 1}, D::vertical, P::straightPiece, 90.0f},
          {{1, 1}, D::none, P::middlePiece, kOwn}}},
        {{2, 2},
         {{{0, 0}, D::bottomLeftCorner, P::cornerPiece, -90.0f},
          {{1, 0}, D::bottomRighCorner, P::cornerPiece, -180.0f},
          {{0, 1}, D::topLeftCorner, P::cornerPiece, kOwn},
          {{1, 1}, D::topRightCorner, P::cornerPiece, 90.0f}}},
        {{1, 3},
         {{{0, 0}, D::none, P::middlePiece, kOwn},
          {{0, 1}, D::vertical, P::straightPiece, 90.0f},
          {{0, 2}, D::none, P::middlePiece, kOwn}}},
        {{1, 1}, {{{0, 0}, D::none, P::middlePiece, kOwn}}},
    };
    // The pieces' templates are told apart by name here.
    pieces[P::cornerPiece]->SetName("corner");
    pieces[P::straightPiece]->SetName("straight");
    pieces[P::middlePiece]->SetName("middle");
    for (const Row& r : rows) {
        // Each footprint starts at (1, 1), so every row gets a new garden rather than placing
        // sites over those of the row before. The largest, 3 by 3, reaches (3, 3) and fits in 6 by
        // 6.
        garden = MakeGarden(6, 6);
        auto owner = Place({1, 1}, r.size);
        for (const Want& want : r.cells) {
            const Cell c = Cell(1, 1) + want.offset;
            SCOPED_TRACE(std::to_string(r.size.x) + "x" + std::to_string(r.size.y) + " at " +
                         std::to_string(want.offset.x) + "," + std::to_string(want.offset.y));
            EXPECT_EQ(owner->CalculateBlueprintType(c), want.direction);
            // The call takes a garden cell, while bluePrintParts is indexed by the offset from the
            // owner: cell (3, 1) lands in bluePrintParts[2][0].
            owner->SetBluePrintMesh(c);
            auto placed = owner->bluePrintParts[want.offset.x][want.offset.y];
            ASSERT_TRUE(placed);
            // A prefix match, so the placed copy may carry more after its template's name.
            EXPECT_EQ(placed->name().rfind(pieces[want.piece]->name(), 0), 0u) << placed->name();
            EXPECT_EQ(placed->transform()->parent().Get(), owner->transform().Get());
            EXPECT_EQ(placed->transform()->position(), garden->grid.GridPosToWorld(c));
            // A piece with a turn of its own loses the template's tilt: the expected rotation is
            // about the vertical axis alone.
            const engine::Quaternion expected =
                want.turn ? engine::Euler(0.0f, *want.turn, 0.0f) : pieces[want.piece]->transform()->rotation();
            // A quaternion and its negative are the same rotation, hence the absolute value. The
            // tolerance allows a difference of about 1.6 degrees.
            EXPECT_NEAR(std::abs(glm::dot(placed->transform()->rotation(), expected)), 1.0f, 1e-4f);
        }
        owner->SetBluePrintMesh({0, 0}); // outside the footprint: nothing
        owner->DeleteBluePrintParts();
        // The references are checked one step after the deletion, when the parts themselves must
        // be gone.
        tw.Step();
        for (auto& column : owner->bluePrintParts)
            for (auto& part : column)
                EXPECT_FALSE(part);
    }
}

TEST_F(MultiCellTest, SecondaryCellsAnswerThroughTheirOwner) {
    auto owner = Place({2, 2}, {2, 2});
    engine::Ref<MultiCellPOI> cell(dynamic_cast<MultiCellPOI*>(garden->GetGardenPOI(3, 3).Get()));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->data.ownerGridPosition, Cell(2, 2));
    EXPECT_EQ(cell->owner().Get(), owner.Get());
    EXPECT_FALSE(cell->isWalkable());
    // The answers are changed on the owner alone, after the cell was made, so the cell must ask
    // the owner at each call and not keep an earlier answer.
    owner->walkableCells[{3, 3}] = true;
    owner->priority = 4;
    EXPECT_TRUE(cell->isWalkable());
    EXPECT_EQ(cell->pritority(), 4);
    cell->WasTapped();
    // The cell passes its own position, (3, 3), and not the owner's (2, 2), so that the owner can
    // tell which part was touched.
    EXPECT_EQ(owner->tapped, (std::vector<Cell>{{3, 3}}));
    cell->Execute(nullptr, nullptr, nullptr);
    EXPECT_EQ(owner->started, (std::vector<Cell>{{3, 3}}));
    ASSERT_TRUE(cell->col);
    EXPECT_TRUE(cell->col->isTrigger());
    // The saved text has the same form as the record Place writes, so a saved cell finds its owner
    // again when loaded.
    EXPECT_EQ(cell->SaveCellData().data, R"({"ownerGridPosition":{"x":2,"y":2}})");

    // An empty record names (0, 0); a re-made owner is found again.
    auto lone = AddSite<MultiCellPOI>(garden, {0, 5}, GardenGrid::CellType::MultiCell);
    EXPECT_EQ(lone->data.ownerGridPosition, Cell(0, 0));
    // No site stands at (0, 0) in this garden, so the lookup finds nothing, and the cell must then
    // answer not walkable instead of calling through an empty reference.
    EXPECT_FALSE(lone->owner());
    EXPECT_FALSE(lone->isWalkable());
}

} // namespace
