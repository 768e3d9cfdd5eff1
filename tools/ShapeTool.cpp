/*
 * Builds a flat shape's fill and outline meshes, and the collider that matches them, from a
 * handful of plain fields. Changes flow through UpdateMesh: it repairs the thickness, has
 * ValidateComponents find or create the components, then hands over to the box, circle or polygon
 * builder. Those builders use the component references without checking them, so
 * ValidateComponents has to run first. Polygon outlines come from GetPolyShape, which walks the
 * closed loop of points and samples each curved edge as a Bezier curve. Setting a field directly
 * changes nothing on screen until UpdateMesh runs again.
 */
#include "tools/ShapeTool.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/serial/Assets.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/EditorActions.h"
#include "level/LevelAssets.h"
#include "tools/MeshUtil.h"
#include "tools/OutlinerTool.h"

BREW_REGISTER_COMPONENT(ShapeTool)

using engine::Mesh;
using engine::Ref;
using engine::Vector2;

// Repairs the stored pair in place, so reading a handle can change the point. A short handle keeps
// its direction: (0.03, 0.04) has length 0.05 and becomes (0.09, 0.12), length 0.15.
std::vector<Vector2>& ShapeTool::ShapePoint::handles() {
    if (_handles.size() != 2) _handles = {Vector2(1, 1), Vector2(-1, -1)};
    for (auto& h : _handles) {
        float len = glm::length(h);
        if (len >= minimumHandleLength) continue;
        // A zero handle has no direction of its own to stretch along.
        h = len > 1e-12f ? h / len * minimumHandleLength : Vector2(minimumHandleLength, 0.0f);
    }
    return _handles;
}

// A corner answers zero without touching its stored handles, so they are still there if the point
// becomes a curve point again. Other indexes than 0 and 1 are clamped to the nearer one.
Vector2 ShapeTool::ShapePoint::GetHandle(int handleIdx) {
    if (pointType == PointType::Corner) return Vector2(0.0f);
    return handles()[static_cast<size_t>(std::clamp(handleIdx, 0, 1))];
}

// Materials and component references are not visited here, which is why Start fills in the
// materials and ValidateComponents looks the components up again.
void ShapeTool::VisitFields(engine::FieldVisitor& v) {
    v("points", points);
    v("shapeType", shapeType);
    v("meshType", meshType);
    v("meshResolution", meshResolution);
    v("colliderResolution", colliderResolution);
    v("fillColor", fillColor);
    v("outlineColor", outlineColor);
    v("outlineThickness", outlineThickness);
    v("circleRadius", circleRadius);
    v("circleSegments", circleSegments);
    v("boxSize", boxSize);
    v("pivot", pivot);
    v("lineOnlyOutline", lineOnlyOutline);
    v("overrideColorUI", overrideColorUI);
}

std::shared_ptr<engine::Material> ShapeTool::ShapeMaterial() {
    LevelAssets* assets = LevelAssets::Instance();
    engine::Material* material = assets ? assets->shapeMaterial.Get() : nullptr;
    // The catalogue gives a raw pointer, while the renderers here take shared ownership, so the
    // asset's shared pointer is looked up. A missing catalogue, a missing material or a failed
    // lookup all end in the warning and nullptr.
    auto shared = material ? std::dynamic_pointer_cast<engine::Material>(engine::Assets::Shared(material)) : nullptr;
    if (!shared) engine::Log::Warning("ShapeTool: the level catalogue names no shape material; shapes draw without one");
    return shared;
}

void ShapeTool::Start() {
    // Materials are not saved with a template: a shape without one takes the
    // shared shape material, so it still draws.
    if (!fillMaterial) fillMaterial = ShapeMaterial();
    // Both slots are filled before UpdateMesh, because the ValidateComponents call inside it is
    // what puts them on the renderers.
    if (!outlineMaterial) outlineMaterial = ShapeMaterial();
    // Generated meshes are not saved with a template either, so the shape is built again here.
    UpdateMesh();
}

void ShapeTool::UpdateMesh() {
    // The repaired value is written back to the field: 0.005 becomes 0.01, 3 becomes 1, and NaN or
    // infinity becomes 0.1.
    outlineThickness = std::clamp(std::isfinite(outlineThickness) ? outlineThickness : 0.1f, 0.01f, 1.0f);
    ValidateComponents();
    switch (shapeType) {
    case ShapeType::Circle:
        UpdateCircleMesh();
        break;
    case ShapeType::Polygon:
        UpdatePolyMesh();
        break;
    // An unknown value is built as a box, in step with ValidateComponents, which keeps the box
    // collider for the same values.
    default:
        UpdateBoxMesh();
        break;
    }
}

void ShapeTool::SetTheme(const engine::Color& newFill, const engine::Color& newOutline,
                         std::shared_ptr<engine::Material> fillMat,
                         std::shared_ptr<engine::Material> outlineMat, float thickness, bool lineOnly) {
    fillColor = newFill;
    outlineColor = newOutline;
    fillMaterial = std::move(fillMat);
    outlineMaterial = std::move(outlineMat);
    outlineThickness = thickness;
    lineOnlyOutline = lineOnly;
    // The colours and thickness are inputs to the mesh builders, so a new theme shows only after a
    // rebuild. UpdateMesh also clamps the thickness taken over above.
    UpdateMesh();
}

void ShapeTool::SetMaterials(std::shared_ptr<engine::Material> newFill, int fillSortingOrder,
                             std::shared_ptr<engine::Material> newOutline, int outlineSortingOrder) {
    // Makes sure both renderers exist before they are used below. The meshes are not rebuilt, as
    // neither materials nor sorting orders go into them.
    ValidateComponents();
    fillMaterial = std::move(newFill);
    outlineMaterial = std::move(newOutline);
    mr->SetSharedMaterial(fillMaterial);
    mr->SetSortingOrder(fillSortingOrder);
    outlineMR->SetSharedMaterial(outlineMaterial);
    outlineMR->SetSortingOrder(outlineSortingOrder);
}

void ShapeTool::SetStencilID(int id) {
    // Does nothing at design time, or before ValidateComponents has found or made the fill
    // renderer.
    if (!engine::Application::isPlaying() || !mr) return;
    if (auto material = mr->material()) material->SetInt("_Stencil", id);
}

template <typename T> void ShapeTool::KeepCollider(Ref<T>& slot, bool wanted) {
    // Looks on the object before deciding, so a collider that is already there is adopted when
    // wanted, and found for removal when not.
    if (!slot) slot = GetComponent<T>();
    if (wanted) {
        if (!slot) slot = gameObject()->AddComponent<T>();
    } else if (slot) {
        EditorActions::DelayedEditorDestroy(slot);
        // Emptied at once, so this call leaves no reference to the collider it has just given up.
        slot = {};
    }
}

void ShapeTool::ValidateComponents() {
    auto go = gameObject();
    if (!mf) mf = GetComponent<engine::MeshFilter>();
    if (!mf) mf = go->AddComponent<engine::MeshFilter>();
    if (!mr) mr = GetComponent<engine::MeshRenderer>();
    if (!mr) mr = go->AddComponent<engine::MeshRenderer>();

    // A reference to an outline that hangs under some other object is dropped, so that this shape
    // does not write into another shape's mesh.
    if (outlineMF && outlineMF->transform()->parent().Get() != transform().Get()) outlineMF = {};
    if (!outlineMF) {
        // Reuses an existing outline child before making one, which keeps repeated calls from
        // piling up children. Only a direct child is accepted.
        if (auto child = transform()->Find("Outline"); child && child->parent().Get() == transform().Get()) {
            outlineMF = child->owner()->GetComponent<engine::MeshFilter>();
            if (!outlineMF) outlineMF = child->owner()->AddComponent<engine::MeshFilter>();
            outlineMR = child->owner()->GetComponent<engine::MeshRenderer>();
        }
    }
    if (!outlineMF) {
        auto outline = engine::GameObject::Create("Outline");
        // Made again at start from the shape's own data, so a written template leaves it out.
        outline->SetHideFlags(outline->hideFlags() | static_cast<int>(engine::HideFlags::NotSaved));
        outline->SetLayer(go->layer());
        outlineMF = outline->AddComponent<engine::MeshFilter>();
        outlineMR = outline->AddComponent<engine::MeshRenderer>();
        outline->transform()->SetParent(transform(), false);
    }
    // The filter may have been found again above while the renderer reference is still the old
    // one. Both must sit on the same child, or the outline mesh and its material would end up on
    // different objects.
    if (!outlineMR || outlineMR->gameObject().Get() != outlineMF->gameObject().Get())
        outlineMR = outlineMF->GetComponent<engine::MeshRenderer>();
    if (!outlineMR) outlineMR = outlineMF->gameObject()->AddComponent<engine::MeshRenderer>();
    // Slightly in front of the fill, so the outline draws over its edge.
    auto outlineTransform = outlineMF->transform();
    // The pose is reset on every call, so moving, scaling or turning the outline child by hand
    // does not last past the next update.
    outlineTransform->SetLocalPosition({0.0f, 0.0f, -0.1f});
    outlineTransform->SetLocalScale({1.0f, 1.0f, 1.0f});
    outlineTransform->SetLocalRotation(engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));

    // The outline renderer receives outlineMaterial only while it has none, whereas the fill
    // renderer takes fillMaterial each time. SetMaterials sets both outright.
    if (!outlineMR->sharedMaterial()) outlineMR->SetSharedMaterial(outlineMaterial);
    mr->SetSharedMaterial(fillMaterial);

    // The three conditions exclude each other and cover every value, so exactly one slot is filled
    // afterwards. The builder for the current shape type relies on its slot being set.
    KeepCollider(polyCollider, shapeType == ShapeType::Polygon);
    KeepCollider(circleCollider, shapeType == ShapeType::Circle);
    KeepCollider(boxCollider, shapeType != ShapeType::Polygon && shapeType != ShapeType::Circle);
}

void ShapeTool::EnsureMeshesAreNotNull() {
    // At design time every update starts from new meshes; in play the ones there are refilled.
    const bool fresh = !engine::Application::isPlaying();
    // Replacing the mesh at design time, instead of refilling it, leaves any other holder of the
    // old mesh with its contents unchanged. Both filters must already exist.
    if (fresh || !mf->sharedMesh()) mf->SetSharedMesh(std::make_shared<Mesh>());
    if (fresh || !outlineMF->sharedMesh()) outlineMF->SetSharedMesh(std::make_shared<Mesh>());
}

// The field itself is not corrected, so a bad setting is logged again on each use; what names the
// setting in that message.
int ShapeTool::CheckedResolution(int resolution, const char* what) {
    if (resolution >= 1) return resolution;
    engine::Log::Warning(std::string("ShapeTool: ") + what + " " + std::to_string(resolution) +
                         " is below 1; 1 is used");
    return 1;
}

void ShapeTool::UpdatePolyMesh() {
    // The outline is sampled twice, so the collider can be coarser or finer than the mesh. Both
    // results are checked before anything is replaced, which is how a refused polygon keeps its
    // old meshes and collider path.
    auto shape = GetPolyShape(CheckedResolution(meshResolution, "meshResolution"));
    auto colliderShape = GetPolyShape(CheckedResolution(colliderResolution, "colliderResolution"));
    if (shape.size() < 3 || colliderShape.size() < 3) {
        engine::Log::Warning("ShapeTool \"" + gameObject()->name() +
                             "\": a polygon needs at least 3 outline points, it has " +
                             std::to_string(shape.size()) + "; the meshes are left as they were");
        return;
    }
    EnsureMeshesAreNotNull();
    Mesh& fill = *mf->sharedMesh();
    if (meshType == MeshType::AdvancedTight)
        MeshUtil::GetDelauneyTriangulatedMesh(fill, shape, 0.0f, 20.0f);
    else
        MeshUtil::GetDelauneyTriangulatedMesh(fill, shape, meshType == MeshType::Advanced);
    // The triangulation takes no colour, so it is added to the filled mesh afterwards.
    MeshUtil::AddColorToMesh(fill, fillColor);
    Mesh& outline = *outlineMF->sharedMesh();
    if (lineOnlyOutline)
        OutlinerTool::GetSplitOutlineMesh(shape, outlineThickness, outline, outlineColor, 1.0f);
    else
        OutlinerTool::NewOulineMeshAlgo(shape, outlineThickness, outline, outlineColor);
    // Relies on shapeType being Polygon when ValidateComponents last ran; for other types this
    // slot is empty.
    polyCollider->SetPath(0, colliderShape);
}

void ShapeTool::UpdateCircleMesh() {
    // The minimums are written back to the fields: the default radius 0 becomes 0.5 and the
    // default 0 segments become 3, the fewest that enclose an area. A radius that is not finite
    // also ends at 0.5.
    circleRadius = std::max(std::isfinite(circleRadius) ? circleRadius : 0.0f, 0.5f);
    circleSegments = std::max(circleSegments, 3);
    EnsureMeshesAreNotNull();
    MeshUtil::UpdateCircleMeshes(*mf->sharedMesh(), circleRadius, circleSegments, pivot, fillColor,
                                 *outlineMF->sharedMesh(), outlineThickness, outlineColor, meshType,
                                 lineOnlyOutline);
    // The collider takes the radius itself, so it stays round however few segments the mesh has.
    circleCollider->SetRadius(circleRadius);
    circleCollider->SetOffset(pivot);
}

void ShapeTool::UpdateBoxMesh() {
    // Each axis is repaired by itself: (0, 2) becomes (0.1, 2), and a negative or non-finite side
    // becomes 0.1.
    for (int i = 0; i < 2; ++i)
        boxSize[i] = std::max(std::isfinite(boxSize[i]) ? boxSize[i] : 0.0f, 0.1f);
    EnsureMeshesAreNotNull();
    MeshUtil::GetBoxMeshes(*mf->sharedMesh(), boxSize, pivot, fillColor, *outlineMF->sharedMesh(),
                           outlineThickness, outlineColor, meshType, lineOnlyOutline);
    boxCollider->SetSize(boxSize);
    boxCollider->SetOffset(pivot);
}

// Box and circle outlines are computed from the fields as they stand, without the minimums that
// UpdateMesh applies, so call that first after changing them.
std::vector<Vector2> ShapeTool::GetShape() {
    switch (shapeType) {
    case ShapeType::Circle:
        return MeshUtil::GetCircleShape(circleRadius, circleSegments, pivot);
    case ShapeType::Polygon:
        return GetPolyShape(CheckedResolution(meshResolution, "meshResolution"));
    default:
        return MeshUtil::GetBoxShape(boxSize, pivot);
    }
}

// Each edge adds its start and any samples between, but not its end, so no shared point appears
// twice. With three points of which only point 0 is a curve point, at resolution 5, edges 0-1 and
// 2-0 add 4 points each and edge 1-2 adds 1, giving 9. No points give an empty outline.
std::vector<Vector2> ShapeTool::GetPolyShape(int resolution) {
    resolution = CheckedResolution(resolution, "resolution");
    std::vector<Vector2> out;
    const int n = static_cast<int>(points.size());
    for (int i = 0; i < n; ++i) {
        // The last point connects back to point 0, which closes the loop.
        int u = i + 1 < n ? i + 1 : 0;
        auto control = GetBezierHandlesList(i, u);
        // Two control points mean both ends are corners, so the edge is straight and its start is
        // enough.
        if (control.size() > 2) {
            auto samples = GetPointsForBezierLine(control, resolution);
            // The last sample is point u, which its own edge adds.
            if (!samples.empty()) samples.pop_back();
            out.insert(out.end(), samples.begin(), samples.end());
        } else {
            out.push_back(points[static_cast<size_t>(i)].position);
        }
    }
    return out;
}

// Samples are evenly spaced in t and include both ends: resolution 5 gives a step of 0.25 and t =
// 0, 0.25, 0.5, 0.75, 1.
std::vector<Vector2> ShapeTool::GetPointsForBezierLine(const std::vector<Vector2>& p, int resolution) {
    std::vector<Vector2> out;
    if (resolution < 1) return out;
    out.reserve(static_cast<size_t>(resolution));
    // One sample is the start alone (there is no step between samples to divide by).
    const float step = resolution > 1 ? 1.0f / static_cast<float>(resolution - 1) : 0.0f;
    for (int i = 0; i < resolution; ++i)
        out.push_back(GetBezierPos(&p, static_cast<float>(i) * step));
    return out;
}

// Evaluates a Bezier curve of any degree by De Casteljau's method, blending neighbouring points
// until one is left. For (0, 0), (2, 4), (4, 0) at t = 0.5 the first pass gives (1, 2), (3, 2) and
// the second (2, 2). Bad input is logged and yields the origin.
Vector2 ShapeTool::GetBezierPos(const std::vector<Vector2>* p, float t) {
    if (!p) {
        engine::Log::Error("List is nulll??");
        return Vector2(0.0f);
    }
    if (p->size() < 2) {
        engine::Log::Error("Invalid point count! : " + std::to_string(p->size()));
        return Vector2(0.0f);
    }
    t = std::clamp(t, 0.0f, 1.0f);
    std::vector<Vector2> level = *p;
    while (level.size() > 1) {
        // Going left to right lets the pass work in place, since level[i + 1] still holds its old
        // value when level[i] is overwritten.
        for (size_t i = 0; i + 1 < level.size(); ++i)
            level[i] = level[i] + (level[i + 1] - level[i]) * t;
        level.pop_back();
    }
    return level[0];
}

// Returns 2 to 4 control points: the start, the start's forward handle, the end's backward handle,
// the end. Corners add no handle, so the curve's degree follows from the point types. A point at
// (0, -1) with handle (1, 1) puts its control point at (2, 1), because handles count double. Both
// indexes must be valid.
std::vector<Vector2> ShapeTool::GetBezierHandlesList(int i, int u) {
    auto& from = points[static_cast<size_t>(i)];
    auto& to = points[static_cast<size_t>(u)];
    std::vector<Vector2> out{from.position};
    if (from.pointType != PointType::Corner)
        out.push_back(from.position + bezierHandleStrength * from.GetHandle(0));
    if (to.pointType != PointType::Corner)
        out.push_back(to.position + bezierHandleStrength * to.GetHandle(1));
    out.push_back(to.position);
    return out;
}

// The loop is closed, so appending places the point on the edge from the last point back to point
// 0. The new point is a corner, and the meshes keep their old form until UpdateMesh.
void ShapeTool::InsertPoint(int u, const Vector2& position) {
    ShapePoint point(position);
    if (u <= 0 || u >= static_cast<int>(points.size()))
        points.push_back(point);
    else
        points.insert(points.begin() + u, point);
}
