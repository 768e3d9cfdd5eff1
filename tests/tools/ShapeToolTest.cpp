/*
 * Drives a flat shape component through its box, circle and polygon kinds and checks what
 * UpdateMesh leaves behind: clamped settings, one matching 2D collider, a fill mesh on the object
 * and an outline mesh on a child. Cases set public fields first and then call UpdateMesh, which
 * reads them and writes clamped values back. A DesignTime object switches the mode for its scope;
 * outside it the component reuses its meshes and accepts stencil changes. Each case opens with a
 * TestWorld, which supplies the frame step and the captured log.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Tools2DTestKit.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/PolygonCollider2D.h"
#include "tests/support/TestWorld.h"
#include "tools/MeshUtil.h"
#include "tools/ShapeTool.h"

using engine::Color;
using engine::Ref;
using engine::Vector2;
using tools2d_test::DesignTime;
using Type = ShapeTool::ShapeType;
using Point = ShapeTool::PointType;

namespace {

// The filter and renderer are added before ShapeTool, so they are already there when the component
// arrives. The kind is set last, and its meshes and collider are brought in line by the next
// UpdateMesh.
Ref<ShapeTool> MakeShape(Type type, const std::string& name = "Shape") {
    auto go = engine::GameObject::Create(name);
    go->AddComponent<engine::MeshFilter>();
    go->AddComponent<engine::MeshRenderer>();
    auto shape = go->AddComponent<ShapeTool>();
    shape->shapeType = type;
    return shape;
}

void ExpectPoints(const std::vector<Vector2>& got, const std::vector<Vector2>& want) {
    // A fatal assertion leaves only this helper, which is enough to keep the loop from indexing
    // past a shorter result; the calling test runs on.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-3f) << "point " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-3f) << "point " << i;
    }
}

// Asks for the base class, so a leftover collider of another kind is counted too.
int CollidersOn(const Ref<ShapeTool>& s) {
    return static_cast<int>(s->gameObject()->GetComponents<engine::Collider2D>().size());
}

} // namespace

TEST(ShapeTool, PolygonOutlineSamplesOnlyTheCurvedEdges) {
    testing_support::TestWorld tw;
    DesignTime design;
    auto shape = MakeShape(Type::Polygon);
    // The default polygon is a triangle of corner points, so a resolution of 5 adds nothing to its
    // three positions.
    ExpectPoints(shape->GetPolyShape(5), {{0, -1}, {1, 0}, {-1, 0}});

    shape->points = {ShapeTool::ShapePoint({-1, -1}), ShapeTool::ShapePoint({-1, 1}, Point::LinearBezier),
                     ShapeTool::ShapePoint({1, 1}), ShapeTool::ShapePoint({1, -1})};
    // An edge is curved when either of its ends is a Bezier point. A curved edge gives resolution
    // - 1 samples and leaves its end to the next edge, which would otherwise repeat it.
    auto five = shape->GetPolyShape(5);
    EXPECT_EQ(five.size(), 10u) << "4 + 4 from the Bezier point's edges, 1 + 1 from the corner edges";
    EXPECT_EQ(five[0], Vector2(-1, -1));
    EXPECT_EQ(five[4], Vector2(-1, 1)) << "the curved edge's first sample is its start";
    // Handles (1, 1) and (-1, -1) at strength 2: the edge into the point bends toward (-3, -1).
    EXPECT_LT(five[1].x, -1.0f);
    EXPECT_EQ(shape->GetPolyShape(1).size(), 2u) << "at resolution 1 a curved edge adds no point";
    tw.log.Clear();
    // Zero is logged and raised to 1, so the result matches the line above: two corner edges give
    // one point each and the curved ones none.
    EXPECT_EQ(shape->GetPolyShape(0).size(), 2u);
    EXPECT_TRUE(tw.log.Contains("is below 1; 1 is used"));

    ShapeTool::ShapePoint p({0, 0}, Point::MirrorBezier);
    p._handles = {Vector2(0.1f, 0), Vector2(0, 3)};
    // Reading handles() stretches a handle shorter than 0.15 to that length along its own
    // direction. It does not mirror: the second handle stays (0, 3) although the point is a
    // MirrorBezier.
    EXPECT_EQ(p.handles()[0], Vector2(0.15f, 0));
    EXPECT_EQ(p._handles[0], Vector2(0.15f, 0)) << "stored back";
    EXPECT_EQ(p.GetHandle(1), Vector2(0, 3));
    p._handles = {Vector2(0, 0)};
    EXPECT_EQ(p.handles()[1], Vector2(-1, -1)) << "a broken pair is replaced";
    p.pointType = Point::Corner;
    // A corner answers zero whatever pair is stored, so its handles pull no curve.
    EXPECT_EQ(p.GetHandle(0), Vector2(0, 0));

    EXPECT_EQ(ShapeTool::GetBezierPos(nullptr, 0.5f), Vector2(0, 0));
    std::vector<Vector2> one{{1, 1}};
    EXPECT_EQ(ShapeTool::GetBezierPos(&one, 0.5f), Vector2(0, 0));
    EXPECT_TRUE(tw.log.Contains("List is nulll??"));
    EXPECT_TRUE(tw.log.Contains("Invalid point count! : 1"));
    std::vector<Vector2> quad{{0, 0}, {0, 2}, {2, 2}};
    // The weights at 0.5 are 0.25, 0.5 and 0.25, so x = 0.25 * 2 = 0.5 and y = 0.5 * 2 + 0.25 * 2
    // = 1.5.
    EXPECT_EQ(ShapeTool::GetBezierPos(&quad, 0.5f), Vector2(0.5f, 1.5f));
    EXPECT_EQ(ShapeTool::GetBezierPos(&quad, 7.0f), Vector2(2, 2)) << "t is clamped";

    shape->points = {ShapeTool::ShapePoint({0, 0}), ShapeTool::ShapePoint({1, 0})};
    // The new point goes on the edge that leads into the given index. For index 0 that is the
    // closing edge from the last point back to the first, so (5, 5) lands at the end of the list;
    // index 1 then puts (7, 7) between the first two.
    shape->InsertPoint(0, {5, 5});
    shape->InsertPoint(1, {7, 7});
    ExpectPoints({shape->points[0].position, shape->points[1].position, shape->points[2].position,
                  shape->points[3].position},
                 {{0, 0}, {7, 7}, {1, 0}, {5, 5}});
}

TEST(ShapeTool, CircleAndBoxAreClampedAndMatchedByTheirColliders) {
    testing_support::TestWorld tw;
    DesignTime design;
    auto circle = MakeShape(Type::Circle);
    circle->circleRadius = 0.2f;
    circle->circleSegments = 2;
    // The clamped values are written back to the fields before the outline and collider are made,
    // so all three agree on 3 segments and radius 0.5.
    circle->UpdateMesh();
    EXPECT_EQ(circle->circleSegments, 3);
    EXPECT_EQ(circle->circleRadius, 0.5f);
    // The points start at the top and run clockwise in steps of 120 degrees: 0.5 * sin 120 = 0.433
    // and 0.5 * cos 120 = -0.25.
    ExpectPoints(circle->GetShape(), {{0, 0.5f}, {0.433f, -0.25f}, {-0.433f, -0.25f}});
    ASSERT_TRUE(circle->circleCollider);
    EXPECT_EQ(circle->circleCollider->radius(), 0.5f);

    auto box = MakeShape(Type::Box);
    box->boxSize = {0.05f, 2};
    box->pivot = {1, 2};
    box->outlineThickness = 5;
    box->UpdateMesh();
    EXPECT_EQ(box->boxSize, Vector2(0.1f, 2));
    EXPECT_EQ(box->outlineThickness, 1.0f);
    ASSERT_TRUE(box->boxCollider);
    EXPECT_EQ(box->boxCollider->size(), Vector2(0.1f, 2));
    EXPECT_EQ(box->boxCollider->offset(), Vector2(1, 2));
    // GetBoxShape applies the 0.1 minimum itself: a width of 0.05 is widened, so x runs from 1 -
    // 0.05 to 1 + 0.05, and y from 2 - 1 to 2 + 1.
    ExpectPoints(MeshUtil::GetBoxShape({0.05f, 2}, {1, 2}), {{0.95f, 1}, {0.95f, 3}, {1.05f, 3}, {1.05f, 1}});
}

TEST(ShapeTool, SwitchingKindsKeepsExactlyOneMatchingCollider) {
    testing_support::TestWorld tw;
    DesignTime design;
    auto shape = MakeShape(Type::Box);
    struct Row {
        Type type;
        bool box, circle, polygon;
    };
    // One object goes through all the rows, so each switch has to remove what the previous row
    // left. The value 9 names no kind and is handled as a box.
    for (Row r : {Row{Type::Box, true, false, false}, Row{Type::Circle, false, true, false},
                  Row{Type::Polygon, false, false, true}, Row{Type::Box, true, false, false},
                  Row{static_cast<Type>(9), true, false, false}}) {
        shape->shapeType = r.type;
        shape->UpdateMesh();
        tw.Step(); // replaced colliders go at the end of the frame
        auto go = shape->gameObject();
        EXPECT_EQ(CollidersOn(shape), 1) << static_cast<int>(r.type);
        EXPECT_EQ(static_cast<bool>(go->GetComponent<engine::BoxCollider2D>()), r.box);
        EXPECT_EQ(static_cast<bool>(go->GetComponent<engine::CircleCollider2D>()), r.circle);
        EXPECT_EQ(static_cast<bool>(go->GetComponent<engine::PolygonCollider2D>()), r.polygon);
    }
    shape->shapeType = Type::Polygon;
    shape->colliderResolution = 3;
    // The default triangle gets one Bezier point, which curves the two edges that meet there. At a
    // collider resolution of 3 each gives 2 points and the remaining edge 1, so the path has 5.
    shape->points[1] = ShapeTool::ShapePoint({1, 0}, Point::BrokenBezier);
    shape->UpdateMesh();
    EXPECT_EQ(shape->polyCollider->GetPath(0).size(), 1u + 2u + 2u);
    EXPECT_EQ(shape->transform()->childCount(), 1) << "one outline child, however often it updates";
}

TEST(ShapeTool, FillsCoverTheShapeAndOutlinesSitInFront) {
    testing_support::TestWorld tw;
    DesignTime design;
    auto box = MakeShape(Type::Box, "Box");
    box->boxSize = {2, 3};
    auto circle = MakeShape(Type::Circle, "Circle");
    circle->circleRadius = 1;
    circle->circleSegments = 24;
    circle->pivot = {3, 0};
    auto poly = MakeShape(Type::Polygon, "Polygon");
    // A concave arrow head, given counter-clockwise.
    poly->points = {ShapeTool::ShapePoint({0, 0}), ShapeTool::ShapePoint({2, 1}),
                    ShapeTool::ShapePoint({0, 2}), ShapeTool::ShapePoint({0.5f, 1})};
    auto curved = MakeShape(Type::Polygon, "Curved");
    curved->points = {ShapeTool::ShapePoint({-1, -1}), ShapeTool::ShapePoint({-1, 1}, Point::MirrorBezier),
                      ShapeTool::ShapePoint({1, 1}), ShapeTool::ShapePoint({1, -1})};
    // Short handles keep the bends slight, so the curved outline stays a simple polygon whose area
    // can be compared with its fill.
    curved->points[1]._handles = {Vector2(0.3f, 0.3f), Vector2(-0.3f, -0.3f)};

    for (auto& s : {box, circle, poly, curved}) {
        s->fillColor = Color::blue();
        s->UpdateMesh();
        // Taken after UpdateMesh because at design time each update puts a new mesh on the filter;
        // a reference from before would show the old one.
        const auto& fill = *s->mf->sharedMesh();
        auto f = tools2d_test::Fill(fill);
        EXPECT_GT(f.count, 0) << s->gameObject()->name();
        EXPECT_EQ(f.facingFront, f.count) << s->gameObject()->name() << ": every triangle faces the camera";
        // The outline's area may be negative, depending on the direction its points run in, hence
        // the absolute value. Filling the arrow head's notch or leaving a gap would change the
        // sum.
        EXPECT_NEAR(f.area, std::fabs(tools2d_test::SignedArea(s->GetShape())), 1e-4f)
            << s->gameObject()->name();
        ASSERT_EQ(fill.colors().size(), static_cast<size_t>(fill.vertexCount()));
        EXPECT_EQ(fill.colors()[0], Color::blue());
        const auto& outline = *s->outlineMF->sharedMesh();
        EXPECT_GT(outline.triangleCount(), 0) << s->gameObject()->name() << " has an outline";
        EXPECT_EQ(outline.colors()[0], Color::black());
        auto child = s->outlineMF->gameObject();
        EXPECT_EQ(child->name(), "Outline");
        // The negative z puts the outline nearer the camera than the fill, so the two do not fight
        // over the same depth.
        EXPECT_EQ(child->transform()->localPosition(), engine::Vector3(0, 0, -0.1f));
    }
    EXPECT_NEAR(tools2d_test::Fill(*box->mf->sharedMesh()).area, 6.0f, 1e-5f);
    // The arrow head is a triangle of area 2 less a notch of area 0.5.
    EXPECT_NEAR(tools2d_test::Fill(*poly->mf->sharedMesh()).area, 1.5f, 1e-5f);

    // Line-only outlines are separate quads.
    box->lineOnlyOutline = true;
    box->UpdateMesh();
    EXPECT_EQ(box->outlineMF->sharedMesh()->vertexCount(), 4 * 4 + 4);
}

TEST(ShapeTool, DesignTimeMakesNewMeshesAndPlayRefillsTheOnesThere) {
    testing_support::TestWorld tw;
    Ref<ShapeTool> shape;
    // Holding the first mesh keeps it alive, so the second cannot be given the same address and
    // the pointer comparison below means something.
    std::shared_ptr<engine::Mesh> designFill;
    {
        DesignTime design;
        shape = MakeShape(Type::Circle);
        shape->UpdateMesh();
        designFill = shape->mf->sharedMesh();
        shape->UpdateMesh();
        EXPECT_NE(shape->mf->sharedMesh(), designFill) << "a designer edit starts from new meshes";
    }
    // The DesignTime scope has ended, so from here on updates refill the meshes in place and the
    // pointers must stay the same.
    auto playFill = shape->mf->sharedMesh();
    auto playOutline = shape->outlineMF->sharedMesh();
    shape->circleSegments = 40;
    shape->UpdateMesh();
    EXPECT_EQ(shape->mf->sharedMesh(), playFill);
    EXPECT_EQ(shape->outlineMF->sharedMesh(), playOutline);
    // 40 segments and one vertex more.
    EXPECT_EQ(playFill->vertexCount(), 41);

    // A polygon too small to fill keeps what it showed.
    shape->shapeType = ShapeTool::ShapeType::Polygon;
    // Builds a valid polygon first, so the count kept below is the polygon's and not the circle's.
    shape->UpdateMesh();
    int shown = shape->mf->sharedMesh()->vertexCount();
    shape->points.resize(2);
    tw.log.Clear();
    shape->UpdateMesh();
    EXPECT_EQ(shape->mf->sharedMesh()->vertexCount(), shown);
    EXPECT_TRUE(tw.log.Contains("the meshes are left as they were"));
}

TEST(ShapeTool, MaterialsSortingAndStencil) {
    testing_support::TestWorld tw;
    auto shape = MakeShape(Type::Box);
    auto fill = std::make_shared<engine::Material>("Unlit/Transparent");
    auto line = std::make_shared<engine::Material>("Unlit/Transparent");
    shape->SetMaterials(fill, 3, line, 4);
    EXPECT_EQ(shape->mr->sharedMaterial(), fill);
    EXPECT_EQ(shape->mr->sortingOrder(), 3);
    EXPECT_EQ(shape->outlineMR->sharedMaterial(), line);
    EXPECT_EQ(shape->outlineMR->sortingOrder(), 4);
    {
        DesignTime design;
        shape->SetStencilID(5);
        // At design time the stencil value is not applied. Once the scope closes, the same call
        // with 7 takes effect.
        EXPECT_NE(shape->mr->material()->GetInt("_Stencil"), 5);
    }
    shape->SetStencilID(7);
    EXPECT_EQ(shape->mr->material()->GetInt("_Stencil"), 7);
    // material() gives the renderer a copy of its own, while fill is the shared original that
    // other renderers may use; writing there would change them all.
    EXPECT_NE(fill->GetInt("_Stencil"), 7) << "only the renderer's own copy";
    // SetTheme rebuilds the meshes itself, as the vertex colours below show without a call to
    // UpdateMesh. The thickness of 0.001 is raised to the 0.01 minimum.
    shape->SetTheme(Color::red(), Color::green(), fill, line, 0.001f, true);
    EXPECT_EQ(shape->outlineThickness, 0.01f);
    EXPECT_EQ(shape->mf->sharedMesh()->colors()[0], Color::red());
    EXPECT_EQ(shape->outlineMF->sharedMesh()->colors()[0], Color::green());
}
