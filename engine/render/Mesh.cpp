/*
 * Stores a triangle mesh as parallel per-vertex arrays plus one index list per sub-mesh, and
 * derives normals, tangents and bounds from them. Setters check their input before storing it, so
 * a rejected call logs an error and leaves the mesh as it was. Positions come first: attribute
 * arrays are measured against them and indices are checked against their count. Tangents also read
 * normals and uvs, so those must be current before RecalculateTangents. Successful edits end in
 * Touch, directly or through RecalculateBounds, which raises the version number.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {

Mesh::Mesh() {
    SetName("Mesh");
}

Mesh::Mesh(const std::string& name) {
    SetName(name);
}

// Base and GPU state are deliberately not taken over: the copy gets a default Object, its own
// empty slot and a version starting at 1 again, so the two meshes are tracked separately.
Mesh::Mesh(const Mesh& other)
    : Object(), positions(other.positions), vertexNormals(other.vertexNormals),
      vertexTangents(other.vertexTangents), vertexUvs(other.vertexUvs), vertexColors(other.vertexColors),
      subMeshes(other.subMeshes), localBounds(other.localBounds) {
    SetName(other.name());
}

Mesh::~Mesh() {
    Invalidate();
}

void Mesh::Touch() {
    ++changeVersion;
}

int Mesh::MaxIndex() const {
    // Stays -1 when no triangle exists, which lets SetVertices accept even an empty array then.
    int m = -1;
    for (auto& s : subMeshes)
        for (int i : s)
            m = std::max(m, i);
    return m;
}

// An empty array passes whatever the vertex count, which is how a caller removes an attribute.
bool Mesh::CheckAttributeSize(size_t size, const char* what) const {
    if (size == 0 || size == positions.size()) return true;
    Log::Error(std::string("Mesh.") + what +
               " is out of bounds. The supplied array needs to be the same size as the "
               "Mesh.vertices array.");
    return false;
}

void Mesh::SetVertices(std::vector<Vector3> values) {
    // Indices are zero-based, so a highest index of 3 needs at least 4 vertices and an array of 3
    // is refused. To shrink a mesh below its indices, clear or replace the triangles first. The
    // bounds are not updated here; SetTriangles or RecalculateBounds does that.
    if (MaxIndex() >= static_cast<int>(values.size())) {
        Log::Error(
            "Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced by "
            "the triangles array.");
        return;
    }
    // Attributes sized for the old count no longer match; drop them rather than
    // draw garbage, as a resized mesh is always refilled afterwards.
    if (values.size() != positions.size()) {
        if (!vertexNormals.empty()) vertexNormals.clear();
        if (!vertexTangents.empty()) vertexTangents.clear();
        if (!vertexUvs.empty()) vertexUvs.clear();
        if (!vertexColors.empty()) vertexColors.clear();
    }
    positions = std::move(values);
    Touch();
}

void Mesh::SetNormals(std::vector<Vector3> values) {
    if (!CheckAttributeSize(values.size(), "normals")) return;
    vertexNormals = std::move(values);
    Touch();
}

void Mesh::SetTangents(std::vector<Vector4> values) {
    if (!CheckAttributeSize(values.size(), "tangents")) return;
    vertexTangents = std::move(values);
    Touch();
}

void Mesh::SetUVs(std::vector<Vector2> values) {
    if (!CheckAttributeSize(values.size(), "uv")) return;
    vertexUvs = std::move(values);
    Touch();
}

void Mesh::SetColors(std::vector<Color> values) {
    if (!CheckAttributeSize(values.size(), "colors")) return;
    vertexColors = std::move(values);
    Touch();
}

std::vector<Color32> Mesh::colors32() const {
    std::vector<Color32> out;
    out.reserve(vertexColors.size());
    // Clamping comes before the cast because a value past 255 would not fit the byte. Rounding
    // goes to the nearest step: 0.5 gives 127.5, stored as 128.
    auto to8 = [](float v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    for (auto& c : vertexColors)
        out.push_back({to8(c.r), to8(c.g), to8(c.b), to8(c.a)});
    return out;
}

void Mesh::SetColors32(const std::vector<Color32>& values) {
    std::vector<Color> c;
    c.reserve(values.size());
    for (auto& v : values)
        c.emplace_back(v.r / 255.0f, v.g / 255.0f, v.b / 255.0f, v.a / 255.0f);
    SetColors(std::move(c));
}

void Mesh::SetSubMeshCount(int count) {
    subMeshes.resize(static_cast<size_t>(std::max(0, count)));
    Touch();
}

const std::vector<int>& Mesh::GetTriangles(int submesh) const {
    // Static, so the reference handed out for an unknown sub-mesh stays valid after the return.
    static const std::vector<int> kEmpty;
    if (submesh < 0 || submesh >= subMeshCount()) return kEmpty;
    return subMeshes[static_cast<size_t>(submesh)];
}

std::vector<int> Mesh::triangles() const {
    std::vector<int> all;
    for (auto& s : subMeshes)
        all.insert(all.end(), s.begin(), s.end());
    return all;
}

void Mesh::SetTriangles(std::vector<int> indices) {
    if (!ValidIndices(indices)) return;
    subMeshes.assign(1, std::move(indices));
    // Also does the Touch for this overload.
    RecalculateBounds();
}

// Runs before anything is written, so one bad index rejects the whole list. An empty list passes
// and leaves the sub-mesh without triangles.
bool Mesh::ValidIndices(const std::vector<int>& indices) const {
    if (indices.size() % 3 != 0) {
        Log::Error("Mesh.SetTriangles: the number of supplied triangle indices must be a multiple of 3.");
        return false;
    }
    for (int i : indices)
        if (i < 0 || i >= vertexCount()) {
            Log::Error("Mesh.SetTriangles: some indices are referencing out of bounds vertices.");
            return false;
        }
    return true;
}

void Mesh::SetTriangles(std::vector<int> indices, int submesh, bool calculateBounds) {
    if (submesh < 0) {
        Log::Error("Mesh.SetTriangles: sub-mesh index out of range");
        return;
    }
    if (!ValidIndices(indices)) return;
    // Gaps are filled with empty sub-meshes: setting sub-mesh 2 on a mesh that has one makes
    // three, with number 1 empty.
    if (submesh >= subMeshCount()) subMeshes.resize(static_cast<size_t>(submesh) + 1);
    subMeshes[static_cast<size_t>(submesh)] = std::move(indices);
    if (calculateBounds) RecalculateBounds();
    // Needed for the case where the bounds are left alone. Otherwise the version rises twice,
    // which is harmless as only a difference counts.
    Touch();
}

int Mesh::triangleCount() const {
    size_t n = 0;
    for (auto& s : subMeshes)
        n += s.size();
    return static_cast<int>(n / 3);
}

void Mesh::RecalculateNormals() {
    std::vector<Vector3> n(positions.size(), Vector3(0.0f));
    for (auto& s : subMeshes)
        for (size_t t = 0; t + 2 < s.size(); t += 3) {
            int a = s[t], b = s[t + 1], c = s[t + 2];
            // Left-handed: clockwise a, b, c seen from the front gives a front-facing normal.
            Vector3 face = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
            n[a] += face;
            n[b] += face;
            n[c] += face;
        }
    for (auto& v : n) {
        float len = glm::length(v);
        // A vertex that no triangle uses, or whose faces cancel out, gets a zero normal instead of
        // a division by zero.
        v = len > 1e-12f ? v / len : Vector3(0.0f);
    }
    vertexNormals = std::move(n);
    Touch();
}

void Mesh::RecalculateTangents() {
    size_t count = positions.size();
    std::vector<Vector3> tan(count, Vector3(0.0f)), bit(count, Vector3(0.0f));
    // Without uvs the sums stay zero and each vertex takes the fallback direction further down.
    bool haveUv = vertexUvs.size() == count;
    if (haveUv)
        for (auto& s : subMeshes)
            for (size_t t = 0; t + 2 < s.size(); t += 3) {
                int i0 = s[t], i1 = s[t + 1], i2 = s[t + 2];
                Vector3 e1 = positions[i1] - positions[i0], e2 = positions[i2] - positions[i0];
                Vector2 d1 = vertexUvs[i1] - vertexUvs[i0], d2 = vertexUvs[i2] - vertexUvs[i0];
                // Solves for the directions in which u and v grow across the triangle. With uv
                // edges (1, 0) and (0, 1) the determinant is 1, so sdir is e1 and tdir is e2. A
                // determinant near zero means the uvs span no area, and the triangle is skipped.
                float det = d1.x * d2.y - d2.x * d1.y;
                if (std::fabs(det) < 1e-12f) continue;
                float r = 1.0f / det;
                Vector3 sdir = (e1 * d2.y - e2 * d1.y) * r;
                Vector3 tdir = (e2 * d1.x - e1 * d2.x) * r;
                for (int i : {i0, i1, i2}) {
                    tan[i] += sdir;
                    bit[i] += tdir;
                }
            }
    std::vector<Vector4> out(count);
    for (size_t i = 0; i < count; ++i) {
        Vector3 n = i < vertexNormals.size() ? vertexNormals[i] : Vector3(0, 0, -1);
        // Takes out the part along the normal, so the tangent lies in the surface even after
        // averaging over several faces.
        Vector3 t = tan[i] - n * glm::dot(n, tan[i]);
        float len = glm::length(t);
        if (len < 1e-6f) {
            // No usable uv gradient: any direction across the normal will do.
            Vector3 ref = std::fabs(n.x) < 0.9f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
            t = glm::normalize(ref - n * glm::dot(n, ref));
        } else {
            t /= len;
        }
        // Left-handed: bitangent = cross(normal, tangent) * w.
        float w = glm::dot(glm::cross(n, t), bit[i]) < 0.0f ? -1.0f : 1.0f;
        out[i] = Vector4(t, w);
    }
    vertexTangents = std::move(out);
    Touch();
}

void Mesh::RecalculateBounds() {
    if (positions.empty()) {
        localBounds = Bounds();
    } else {
        // Starting from a real vertex instead of zero keeps the origin out of the box of a mesh
        // that lies away from it.
        Vector3 mn = positions[0], mx = positions[0];
        for (auto& p : positions) {
            mn = glm::min(mn, p);
            mx = glm::max(mx, p);
        }
        localBounds = Bounds::FromMinMax(mn, mx);
    }
    Touch();
}

void Mesh::SetBounds(const Bounds& b) {
    localBounds = b;
    Touch();
}

void Mesh::Clear(bool keepVertexLayout) {
    positions.clear();
    vertexNormals.clear();
    vertexTangents.clear();
    vertexUvs.clear();
    vertexColors.clear();
    // One empty sub-mesh remains, the same state a new mesh starts in.
    subMeshes.assign(1, {});
    localBounds = Bounds();
    Touch();
}

} // namespace engine
