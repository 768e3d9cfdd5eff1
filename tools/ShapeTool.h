#pragma once
// A flat shape in the x-y plane (box, circle, or closed polygon of corner and
// Bezier points) shown as a fill mesh on its own object and an outline mesh on a
// child "Outline", with exactly one 2D collider of the shape's kind. Designers
// edit it with the game stopped; at start it builds its meshes again, so a
// template saved without them still shows the shape.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/MathTypes.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"
#include "engine/serial/Field.h"

class ShapeTool : public engine::Behaviour {
public:
    enum class ShapeType : int { Box = 0, Circle = 1, Polygon = 2 };
    enum class PointType : int { Corner = 0, LinearBezier = 1, MirrorBezier = 2, BrokenBezier = 3 };
    enum class MeshType : int { Simple = 0, Advanced = 1, AdvancedTight = 2 };

    class ShapePoint {
    public:
        engine::Vector2 position{0.0f};
        PointType pointType = PointType::Corner;
        // [0] toward the next point, [1] toward the previous one, as offsets from position.
        std::vector<engine::Vector2> _handles;

        ShapePoint() = default;
        ShapePoint(engine::Vector2 at, PointType type = PointType::Corner) : position(at), pointType(type) {}

        // Repairs the pair first: a missing or odd-sized pair becomes {(1, 1), (-1, -1)},
        // and a handle shorter than the minimum is stretched to it.
        std::vector<engine::Vector2>& handles();
        engine::Vector2 GetHandle(int handleIdx);

        void VisitFields(engine::FieldVisitor& v) {
            v("position", position);
            v("pointType", pointType);
            v("_handles", _handles);
        }
        static constexpr float minimumHandleLength = 0.15f;
    };

    static constexpr float bezierHandleStrength = 2.0f;
    std::vector<ShapePoint> points = {ShapePoint({0, -1}), ShapePoint({1, 0}), ShapePoint({-1, 0})};
    ShapeType shapeType = ShapeType::Box;
    MeshType meshType = MeshType::Simple;
    int meshResolution = 5;
    int colliderResolution = 5;
    engine::Color fillColor = engine::Color::white();
    std::shared_ptr<engine::Material> fillMaterial;
    engine::Color outlineColor = engine::Color::black();
    std::shared_ptr<engine::Material> outlineMaterial;
    float outlineThickness = 0.1f;
    float circleRadius = 0.0f;
    int circleSegments = 0;
    engine::Vector2 boxSize{0.0f};
    engine::Vector2 pivot{0.0f};
    bool lineOnlyOutline = false;
    engine::Ref<engine::MeshFilter> mf;
    engine::Ref<engine::MeshRenderer> mr;
    engine::Ref<engine::PolygonCollider2D> polyCollider;
    engine::Ref<engine::BoxCollider2D> boxCollider;
    engine::Ref<engine::CircleCollider2D> circleCollider;
    engine::Ref<engine::MeshFilter> outlineMF;
    engine::Ref<engine::MeshRenderer> outlineMR;
    // Set by the 2D object template; not read here.
    bool overrideColorUI = false;

    void VisitFields(engine::FieldVisitor& v) override;

    void Start() override;

    void UpdateMesh();
    void OnValidateTest() { UpdateMesh(); }
    void SetTheme(const engine::Color& fillColor, const engine::Color& outlineColor,
                  std::shared_ptr<engine::Material> fillMat, std::shared_ptr<engine::Material> outlineMat,
                  float thickness, bool lineOnlyOutline);
    void SetMaterials(std::shared_ptr<engine::Material> fillMaterial, int fillSortingOrder,
                      std::shared_ptr<engine::Material> outlineMaterial, int outlineSortingOrder);
    void SetMeshType(MeshType newMeshType) { meshType = newMeshType; }
    // The engine has no stencil masking: the value only lands on the fill's own material.
    void SetStencilID(int id);
    void ValidateComponents();
    void EnsureMeshesAreNotNull();
    void UpdateBoxMesh();
    void UpdateCircleMesh();
    void UpdatePolyMesh();

    std::vector<engine::Vector2> GetShape();
    std::vector<engine::Vector2> GetPolyShape(int resolution = 20);
    std::vector<engine::Vector2> GetPointsForBezierLine(const std::vector<engine::Vector2>& p,
                                                        int resolution);
    // The level catalogue's shape material as a shared asset; nullptr (logged)
    // when the catalogue names none.
    static std::shared_ptr<engine::Material> ShapeMaterial();
    static engine::Vector2 GetBezierPos(const std::vector<engine::Vector2>* p, float t);
    std::vector<engine::Vector2> GetBezierHandlesList(int i, int u);
    // Index 0 (or past the end) appends after the last point.
    void InsertPoint(int u, const engine::Vector2& position);

private:
    template <typename T> void KeepCollider(engine::Ref<T>& slot, bool wanted);
    static int CheckedResolution(int resolution, const char* what);
};
