/*
 * Builds flat outline meshes by setting vertex pairs on both sides of a 2D point list and joining
 * them with triangles. The builders pass their points through CheckShape first and change the mesh
 * only when their arrays are complete, so a refused shape leaves it untouched. The two joined
 * strips derive their corner offsets from half the signed angle between the directions in which
 * the neighbours look at a point. The split variant needs no corner handling, since its edges
 * share no vertices.
 */
#include "tools/OutlinerTool.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"

using engine::Color;
using engine::Mesh;
using engine::Vector2;
using engine::Vector3;

namespace {
// Below this, two unit directions count as opposite (their sum has no direction)
// or a corner as a spike (its half angle has no sine to divide by).
constexpr float kDegenerate = 1e-5f;

Vector3 At(const Vector2& p) {
    return {p.x, p.y, 0.0f};
}
} // namespace

int OutlinerTool::LoopIdx(int i, int count) {
    // In C++ the remainder keeps the sign of i, so -1 % 4 is -1 and needs count added to give 3.
    // The look-ups of the previous point rely on this.
    if (count <= 0) return i;
    int r = i % count;
    return r < 0 ? r + count : r;
}

Vector2 OutlinerTool::SafeNormalize(const Vector2& v) {
    float len = glm::length(v);
    // Coinciding neighbours therefore give a zero direction instead of a division by zero.
    return len > 1e-12f ? v / len : Vector2(0.0f);
}

float OutlinerTool::SignedAngle(const Vector2& a, const Vector2& b) {
    Vector2 na = SafeNormalize(a), nb = SafeNormalize(b);
    // Rounding can push the dot product of two unit vectors just past 1, where acos would return
    // NaN.
    float d = std::clamp(glm::dot(na, nb), -1.0f, 1.0f);
    float angle = glm::degrees(std::acos(d));
    // The cross product supplies the sign: from (1, 0) to (0, 1) it is 1 and the angle 90, the
    // other way round -90.
    return na.x * nb.y - na.y * nb.x < 0.0f ? -angle : angle;
}

bool OutlinerTool::CheckShape(const std::vector<Vector2>& shape, size_t minimum, const char* what) {
    if (shape.size() < minimum) {
        engine::Log::Warning(std::string(what) + ": " + std::to_string(shape.size()) + " points, at least " +
                             std::to_string(minimum) + " needed; the mesh is left as it was");
        return false;
    }
    // Infinities are refused along with NaN, as a single such point would spread into its
    // neighbours' offsets and the bounds.
    for (const auto& p : shape)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            engine::Log::Warning(std::string(what) + ": a point is not a number; the mesh is left as it was");
            return false;
        }
    return true;
}

std::shared_ptr<Mesh> OutlinerTool::GetOutlineMesh(const std::vector<Vector2>& shape, float thickness,
                                                   std::shared_ptr<Mesh> mesh, bool addUvs, bool closeEnd) {
    // Made before the check, so a caller who passes no mesh gets an empty one back for a refused
    // shape, not null.
    if (!mesh) mesh = std::make_shared<Mesh>();
    if (!CheckShape(shape, closeEnd ? 3 : 2, "Outline strip")) return mesh;
    const int n = static_cast<int>(shape.size());
    const float h = thickness * 0.5f;

    float perimeter = 0.0f;
    std::vector<float> along(static_cast<size_t>(n), 0.0f);
    if (addUvs) {
        for (int j = 0; j < n; ++j) {
            along[static_cast<size_t>(j)] = perimeter;
            perimeter +=
                glm::length(shape[static_cast<size_t>(j)] - shape[static_cast<size_t>(LoopIdx(j + 1, n))]);
        }
    }
    // A whole number of repeats lets the texture meet itself at the seam. A perimeter of 7.6 gives
    // 7 repeats, and a point 3.8 along gets u = 3.5; a perimeter below 1 gives 0 throughout.
    const float repeats = std::trunc(perimeter);

    std::vector<Vector3> verts(static_cast<size_t>(2 * n + 2));
    std::vector<Vector2> uvs(addUvs ? verts.size() : 0);
    for (int c = 0; c < n; ++c) {
        const Vector2& p = shape[static_cast<size_t>(c)];
        Vector2 o;
        // An open end has one neighbour only, so it is cut square to its edge. Both ends measure
        // against the direction of travel, which keeps the first vertex of each pair on the same
        // side all along the strip.
        if (!closeEnd && c == 0) {
            o = Perpendicular(SafeNormalize(shape[0] - shape[1])) * h;
        } else if (!closeEnd && c == n - 1) {
            o = Perpendicular(SafeNormalize(shape[static_cast<size_t>(n - 2)] - p)) * h;
        } else {
            // Both directions point from a neighbour to the corner, so their sum points out of the
            // bend.
            Vector2 a = SafeNormalize(p - shape[static_cast<size_t>(LoopIdx(c + 1, n))]);
            Vector2 b = SafeNormalize(p - shape[static_cast<size_t>(LoopIdx(c - 1, n))]);
            Vector2 sum = a + b;
            float s = std::sin(glm::radians(SignedAngle(a, b)) * 0.5f);
            if (glm::length(sum) < kDegenerate) {
                // Straight through: the bisector vanishes, so the offset is the
                // segment's own normal at full half width.
                o = Perpendicular(a) * h;
            } else if (std::fabs(s) < kDegenerate) {
                // A spike folds back on itself: its mitre would be endless, so it
                // stops where the bevelled strip's corner would.
                o = SafeNormalize(sum) * thickness;
            } else {
                // Dividing by the sine keeps the sides h away from the line: at a right angle with
                // thickness 0.2 the offset is 0.1 / 0.707, about 0.141. The sign of s flips with
                // the turn, so the pair does not swap sides.
                o = SafeNormalize(sum) * (h / s);
            }
        }
        verts[static_cast<size_t>(2 * c)] = At(p + o);
        verts[static_cast<size_t>(2 * c + 1)] = At(p - o);
        if (addUvs) {
            float u = perimeter > 0.0f ? along[static_cast<size_t>(c)] / perimeter * repeats : 0.0f;
            uvs[static_cast<size_t>(2 * c)] = {u, 1.0f};
            uvs[static_cast<size_t>(2 * c + 1)] = {u, 0.0f};
        }
    }
    // The closing quad gets its own copy of the first pair, so the texture has a seam there.
    verts[static_cast<size_t>(2 * n)] = verts[0];
    verts[static_cast<size_t>(2 * n + 1)] = verts[1];
    if (addUvs) {
        uvs[static_cast<size_t>(2 * n)] = {repeats, 1.0f};
        uvs[static_cast<size_t>(2 * n + 1)] = {repeats, 0.0f};
    }

    // An open strip stops at its last point, and no triangle uses the copied closing pair.
    const int quads = closeEnd ? n : n - 1;
    std::vector<int> tris;
    tris.reserve(static_cast<size_t>(6 * quads));
    for (int c = 0; c < quads; ++c) {
        int v = 2 * c;
        // The two triangles share the edge from v + 1 to v + 2 and wind the same way.
        tris.insert(tris.end(), {v, v + 1, v + 2, v + 2, v + 1, v + 3});
    }

    mesh->Clear();
    mesh->SetVertices(std::move(verts));
    if (addUvs) mesh->SetUVs(std::move(uvs));
    mesh->SetTriangles(std::move(tris));
    mesh->RecalculateBounds();
    return mesh;
}

std::shared_ptr<Mesh> OutlinerTool::GetOutlineMesh(const std::vector<Vector2>& shape, float thickness,
                                                   std::shared_ptr<Mesh> mesh, const Color& color,
                                                   bool addUvs, bool closeEnd) {
    const std::uint64_t before = mesh ? mesh->version() : 0;
    mesh = GetOutlineMesh(shape, thickness, std::move(mesh), addUvs, closeEnd);
    // The colour count follows the finished mesh because it includes the copied closing pair.
    if (mesh->version() != before) // rebuilt, not refused
        mesh->SetColors(std::vector<Color>(static_cast<size_t>(mesh->vertexCount()), color));
    return mesh;
}

void OutlinerTool::NewOulineMeshAlgo(const std::vector<Vector2>& shape, float thickness, Mesh& mesh,
                                     const Color& color) {
    if (!CheckShape(shape, 3, "Bevelled outline")) return;
    const int n = static_cast<int>(shape.size());
    const float h = thickness * 0.5f;
    std::vector<Vector3> verts;
    std::vector<int> tris;
    verts.reserve(static_cast<size_t>(6 * n));
    for (int a = 0; a < n; ++a) {
        const Vector2& p = shape[static_cast<size_t>(a)];
        Vector2 in = SafeNormalize(p - shape[static_cast<size_t>(LoopIdx(a - 1, n))]);
        // This points back against the travel, while the incoming direction points along it; on a
        // straight line the two are opposite.
        Vector2 out = SafeNormalize(p - shape[static_cast<size_t>(LoopIdx(a + 1, n))]);
        float s = std::sin(glm::radians(SignedAngle(in, out)) * 0.5f);
        // A spike has no finite mitre: it always takes the bevel.
        float m = std::fabs(s) < kDegenerate ? INFINITY : h / s;
        Vector2 w = SafeNormalize(in + out);
        const bool last = a == n - 1;
        // The mitre h / s exceeds the thickness once the sine is below 0.5, that is when the edges
        // meet at less than 60 degrees. With thickness 0.2 a right angle gives 0.141 and keeps its
        // single pair.
        if (std::fabs(m) > thickness) {
            // The sign is kept so that the middle pair has the same side order as the pairs before
            // and after it.
            float k = m >= 0.0f ? thickness : -thickness;
            AddQuad(At(p + Perpendicular(in) * h), At(p - Perpendicular(in) * h), verts, tris, false);
            AddQuad(At(p + w * k), At(p - w * k), verts, tris, false);
            // Turned the opposite way from Perpendicular, because the direction runs backwards;
            // otherwise this pair would swap sides and twist the strip.
            Vector2 outNormal(out.y, -out.x);
            // Of a corner's three pairs only the final one may close the loop, since closing joins
            // a pair to vertices 0 and 1.
            AddQuad(At(p + outNormal * h), At(p - outNormal * h), verts, tris, last);
        } else if (glm::length(in + out) < kDegenerate) {
            // Straight through: keep the full width along the segment's normal.
            AddQuad(At(p + Perpendicular(in) * h), At(p - Perpendicular(in) * h), verts, tris, last);
        } else {
            AddQuad(At(p + w * m), At(p - w * m), verts, tris, last);
        }
    }
    // Counted before the vector is moved into the mesh.
    const size_t count = verts.size();
    mesh.Clear();
    mesh.SetVertices(std::move(verts));
    mesh.SetTriangles(std::move(tris));
    mesh.SetColors(std::vector<Color>(count, color));
    mesh.RecalculateBounds();
}

void OutlinerTool::AddQuad(const Vector3& p1, const Vector3& p2, std::vector<Vector3>& verts,
                           std::vector<int>& tris, bool isLast) {
    verts.push_back(p1);
    verts.push_back(p2);
    const int s = static_cast<int>(verts.size()) - 1;
    // The indices point at a pair that the next call has yet to append, so a run of calls must end
    // with isLast. The first call yields 0, 2, 1 and 1, 2, 3; a closing call that brings the list
    // to 8 vertices yields 6, 0, 7 and 7, 0, 1.
    const int j = isLast ? 0 : s + 1;
    const int k = isLast ? 1 : s + 2;
    tris.insert(tris.end(), {s - 1, j, s, s, j, k});
}

void OutlinerTool::GetSplitOutlineMesh(const std::vector<Vector2>& shape, float thickness, Mesh& mesh,
                                       const Color& color, float unitsPrLoop) {
    if (!CheckShape(shape, 2, "Split outline")) return;
    // Written as a negation so that NaN is caught too.
    if (!(unitsPrLoop > 0.0f)) {
        engine::Log::Warning("Split outline: units per loop must be positive; 1 is used");
        unitsPrLoop = 1.0f;
    }
    const int n = static_cast<int>(shape.size());
    const float h = thickness * 0.5f;
    // Four vertices and six indices to spare, left at the origin and zero.
    std::vector<Vector3> verts(static_cast<size_t>(4 * n + 4), Vector3(0.0f));
    std::vector<Vector2> uvs(verts.size(), Vector2(0.0f));
    std::vector<int> tris(static_cast<size_t>(6 * n + 6), 0);
    for (int b = 0; b < n; ++b) {
        const Vector2& from = shape[static_cast<size_t>(b)];
        const Vector2& to = shape[static_cast<size_t>(LoopIdx(b + 1, n))];
        Vector2 e = to - from;
        // Whole repeats per edge and at least one: with one unit per loop, a length of 3.7 gives 3
        // and a length of 0.4 gives 1.
        float r = std::max(1.0f, std::trunc(glm::length(e) / unitsPrLoop));
        // Two equal points in a row give a zero offset and a quad without area, so the index
        // arithmetic below still holds.
        Vector2 o = SafeNormalize(Perpendicular(e)) * h;
        const size_t v = static_cast<size_t>(4 * b);
        verts[v] = At(from + o);
        verts[v + 1] = At(from - o);
        verts[v + 2] = At(to + o);
        verts[v + 3] = At(to - o);
        uvs[v] = {0, 1};
        uvs[v + 1] = {0, 0};
        uvs[v + 2] = {r, 1};
        uvs[v + 3] = {r, 0};
        const int q = 4 * b;
        const size_t t = static_cast<size_t>(6 * b);
        const int quad[6] = {q, q + 2, q + 1, q + 1, q + 2, q + 3};
        for (size_t i = 0; i < 6; ++i)
            tris[t + i] = quad[i];
    }
    const size_t count = verts.size();
    mesh.Clear();
    mesh.SetVertices(std::move(verts));
    mesh.SetUVs(std::move(uvs));
    mesh.SetTriangles(std::move(tris));
    mesh.SetColors(std::vector<Color>(count, color));
    mesh.RecalculateBounds();
}
