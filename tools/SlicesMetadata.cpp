/*
 * Cuts a triangle mesh in two by walking its triangles once. ReadSource copies the mesh and sorts
 * its vertices by side, SliceTriangle sends whole triangles to one half and splits the crossing
 * ones, and Finish adds caps or back faces and then smooths. The three passes differ in when they
 * run and in which normals split triangles get. They fill the same per-side lists and cut-point
 * list, so an object is meant for one pass. The half meshes are written from those lists only when
 * they are asked for.
 */
#include "tools/SlicesMetadata.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/core/Log.h"
#include "engine/math/Quat.h"

using engine::Vector2;
using engine::Vector3;

namespace {

// -0 and +0 compare equal, so they must hash alike.
std::uint32_t Bits(float f) {
    // Adding +0 turns -0 into +0 and leaves other numbers unchanged.
    f += 0.0f;
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

} // namespace

// Packs the eight floats in pairs into 64-bit words and mixes each one in. The table picks a slot
// from the low bits of the result, so the closing shifts fold the high bits down into them.
std::uint32_t SlicesMetadata::VertexTable::Hash(const Vector3& p, const Vector3& n, const Vector2& uv) {
    const std::uint32_t bits[8] = {Bits(p.x), Bits(p.y), Bits(p.z),  Bits(n.x),
                                   Bits(n.y), Bits(n.z), Bits(uv.x), Bits(uv.y)};
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 8; i += 2) {
        h ^= (static_cast<std::uint64_t>(bits[i]) << 32) | bits[i + 1];
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return static_cast<std::uint32_t>(h);
}

// The capacity stays a power of two so that capacity - 1 works as a mask, and at least twice the
// vertex count so that probe runs stay short: 100 vertices need 200, which gives 256 slots. It
// never shrinks. Old entries move by their stored hash, without reading any vertex.
void SlicesMetadata::VertexTable::Reserve(size_t vertices) {
    size_t capacity = 16;
    while (capacity < vertices * 2)
        capacity *= 2;
    if (capacity <= slots.size()) return;
    std::vector<Slot> old = std::move(slots);
    slots.assign(capacity, Slot{});
    for (const Slot& s : old)
        if (s.index >= 0) {
            size_t i = static_cast<size_t>(s.hash) & (capacity - 1);
            while (slots[i].index >= 0)
                i = (i + 1) & (capacity - 1);
            slots[i] = s;
        }
}

int SlicesMetadata::VertexTable::Find(const Side& s, const Vector3& p, const Vector3& n, const Vector2& uv,
                                      std::uint32_t& hash, size_t& slot) {
    // Growing comes before the probe, so the slot handed back still fits when Place runs. With 16
    // slots and 8 used, 18 > 16 asks for 32 slots. At least half the slots therefore stay empty,
    // which is what ends the probe loop below.
    if ((used + 1) * 2 > slots.size()) Reserve(slots.empty() ? 8 : slots.size());
    hash = Hash(p, n, uv);
    const size_t mask = slots.size() - 1;
    size_t i = static_cast<size_t>(hash) & mask;
    for (; slots[i].index >= 0; i = (i + 1) & mask) {
        const auto k = static_cast<size_t>(slots[i].index);
        // Different values can share a hash, so the hash only filters cheaply and the stored
        // vertex decides. This reads the side's lists, so they must still hold the values the
        // entry was placed with.
        if (slots[i].hash == hash && (*s.vertices)[k] == p && (*s.normals)[k] == n && (*s.uvs)[k] == uv)
            return slots[i].index;
    }
    slot = i;
    return -1;
}

// The slot and hash must come from a Find that returned -1, with no other Find or Place on this
// table in between, since either could move or fill the slot.
void SlicesMetadata::VertexTable::Place(size_t slot, std::uint32_t hash, int index) {
    slots[slot] = Slot{hash, index};
    ++used;
}

// Clears both remaps to -1, one entry per source vertex, before any triangle is added. Either half
// may receive nearly the whole mesh, so each gets room for the full count.
void SlicesMetadata::Reserve(size_t sourceVertices) {
    positiveRemap.assign(sourceVertices, -1);
    negativeRemap.assign(sourceVertices, -1);
    for (MeshSide side : {MeshSide::Positive, MeshSide::Negative}) {
        Side s = SideOf(side);
        s.vertices->reserve(sourceVertices);
        s.normals->reserve(sourceVertices);
        s.uvs->reserve(sourceVertices);
        s.lookup->Reserve(sourceVertices);
    }
}

// The other two constructors delegate here, so every member is set before their pass starts.
SlicesMetadata::SlicesMetadata(const engine::Plane& plane, std::shared_ptr<engine::Mesh> mesh, bool isSolid,
                               bool createReverseTriangleWindings, bool shareVertices, bool smoothVertices,
                               FrameSpread)
    : _plane(plane), _mesh(std::move(mesh)), _isSolid(isSolid), _useSharedVertices(shareVertices),
      _smoothVertices(smoothVertices), _createReverseTriangleWindings(createReverseTriangleWindings) {}

SlicesMetadata::SlicesMetadata(const engine::Plane& plane, std::shared_ptr<engine::Mesh> mesh, bool isSolid,
                               bool createReverseTriangleWindings, bool shareVertices, bool smoothVertices)
    : SlicesMetadata(plane, std::move(mesh), isSolid, createReverseTriangleWindings, shareVertices,
                     smoothVertices, FrameSpread{}) {
    ComputeNewMeshes();
}

SlicesMetadata::SlicesMetadata(const engine::Plane& plane, std::shared_ptr<engine::Mesh> mesh, bool isSolid,
                               bool createReverseTriangleWindings, bool shareVertices, bool smoothVertices,
                               std::function<void(bool)> onDone)
    : SlicesMetadata(plane, std::move(mesh), isSolid, createReverseTriangleWindings, shareVertices,
                     smoothVertices, FrameSpread{}) {
    // onDone runs while the object is still being constructed, so the caller's own variable does
    // not hold it yet. The callback must not reach for it there.
    ComputeAsyncNewMeshes2(onDone);
}

// The passes index normals and UVs by vertex number, so both lists must be exactly as long as the
// vertex list. A mesh with no vertices and empty lists passes. The reason is written only on
// refusal.
bool SlicesMetadata::CanSlice(const engine::Mesh* mesh, std::string* why) {
    auto refuse = [why](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    if (!mesh) return refuse("it has no mesh");
    const size_t n = static_cast<size_t>(mesh->vertexCount());
    if (mesh->normals().size() != n) return refuse("its mesh lacks a normal on every vertex");
    if (mesh->uv().size() != n) return refuse("its mesh lacks a UV on every vertex");
    return true;
}

SlicesMetadata::Source SlicesMetadata::ReadSource() const {
    Source s;
    if (!CanSlice(_mesh.get())) return s;
    s.vertices = _mesh->vertices();
    s.triangles = _mesh->triangles();
    s.normals = _mesh->normals();
    s.uvs = _mesh->uv();
    s.sides.reserve(s.vertices.size());
    // Deciding the side per vertex, not per triangle, makes all triangles that share a vertex
    // agree on where it lies.
    for (const Vector3& v : s.vertices)
        s.sides.push_back(_plane.GetSide(v) ? MeshSide::Positive : MeshSide::Negative);
    return s;
}

void SlicesMetadata::ComputeNewMeshes() {
    const Source source = ReadSource();
    Reserve(source.vertices.size());
    // The bound i + 2 skips an incomplete triple at the end of the index list.
    for (size_t i = 0; i + 2 < source.triangles.size(); i += 3)
        SliceTriangle(source, i, false);
    Finish();
}

void SlicesMetadata::ComputeAsyncNewMeshes2(const std::function<void(bool)>& onDone) {
    const Source source = ReadSource();
    Reserve(source.vertices.size());
    for (size_t i = 0; i + 2 < source.triangles.size(); i += 3)
        SliceTriangle(source, i, true);
    Finish();
    // Reports failure when the plane misses the mesh, and also for a refused mesh, whose empty
    // source leaves both halves empty.
    if (onDone) onDone(_positiveSideVertices.empty() || _negativeSideVertices.empty());
}

// onDone is taken by value and the source is a local, so both live in the coroutine frame and
// survive each suspension.
engine::Routine SlicesMetadata::ComputeAsyncNewMeshes(std::function<void()> onDone) {
    const Source source = ReadSource();
    Reserve(source.vertices.size());
    const size_t indexCount = source.triangles.size();
    const size_t spacing = indexCount / 15;
    size_t mark = 0;
    engine::Log::Error("YieldSpace " + std::to_string(spacing) + " / " + std::to_string(indexCount / 3));
    for (size_t i = 0; i + 2 < indexCount; i += 3) {
        SliceTriangle(source, i, false);
        // Spreads the work over about 15 waits. With 900 indices the spacing is 60, so it waits
        // after the triangles at 3, 63, 123 and so on up to 843. Below 15 indices the spacing is 0
        // and it waits after each triangle but the first.
        if (mark < i) {
            mark += spacing;
            co_await engine::WaitForEndOfFrame{};
        }
    }
    Finish();
    if (onDone) onDone();
}

void SlicesMetadata::SliceTriangle(const Source& source, size_t i, bool sourceNormals) {
    std::array<size_t, 3> v;
    std::array<MeshSide, 3> side;
    for (size_t k = 0; k < 3; ++k) {
        v[k] = static_cast<size_t>(source.triangles[i + k]);
        side[k] = source.sides[v[k]];
    }
    // An uncut triangle keeps its source normals and merges equal vertices whatever the sharing
    // flag or sourceNormals say; those two affect split triangles only.
    if (side[0] == side[1] && side[1] == side[2]) {
        std::vector<int>& triangles = *SideOf(side[0]).triangles;
        for (size_t k = 0; k < 3; ++k)
            triangles.push_back(AddSourceCorner(side[0], source, v[k]));
        return;
    }
    std::array<Corner, 3> p;
    for (size_t k = 0; k < 3; ++k) {
        p[k].position = source.vertices[v[k]];
        p[k].normal = source.normals[v[k]];
        p[k].hasNormal = true;
        p[k].uv = source.uvs[v[k]];
    }

    auto cut = [&](const Corner& a, const Corner& b) {
        return sourceNormals ? GetRayPlaneIntersectionPointUvAndNormal(a, b)
                             : GetRayPlaneIntersectionPointAndUv(a, b);
    };
    // Corners without a normal make AddTrianglesNormalsAndUvs work out a flat face normal, so with
    // sourceNormals off the split triangles are flat shaded.
    std::array<Corner, 3> q = p;
    if (!sourceNormals)
        for (Corner& c : q)
            c.hasNormal = false;
    // One corner always stands alone. Its side gets one triangle and the other side a
    // four-cornered piece made of two. Every triangle below lists its corners in the source's
    // winding order, which must hold because both the facing and the computed normals follow from
    // it.
    const MeshSide s = side[0];
    const MeshSide other = s == MeshSide::Positive ? MeshSide::Negative : MeshSide::Positive;
    const bool share = _useSharedVertices;
    Corner i1, i2;
    if (side[0] == side[1]) { // p3 alone
        i1 = cut(q[1], q[2]);
        i2 = cut(q[2], q[0]);
        AddTrianglesNormalAndUvs(s, {q[0], q[1], i1}, share);
        AddTrianglesNormalAndUvs(s, {q[0], i1, i2}, share);
        AddTrianglesNormalAndUvs(other, {i1, q[2], i2}, share);
    } else if (side[0] == side[2]) { // p2 alone
        i1 = cut(q[0], q[1]);
        i2 = cut(q[1], q[2]);
        AddTrianglesNormalAndUvs(s, {q[0], i1, q[2]}, share);
        AddTrianglesNormalAndUvs(s, {i1, i2, q[2]}, share);
        AddTrianglesNormalAndUvs(other, {i1, q[1], i2}, share);
    } else { // p1 alone
        i1 = cut(q[0], q[1]);
        i2 = cut(q[0], q[2]);
        AddTrianglesNormalAndUvs(s, {q[0], i1, i2}, share);
        AddTrianglesNormalAndUvs(other, {i1, q[1], q[2]}, share);
        AddTrianglesNormalAndUvs(other, {i1, q[2], i2}, share);
    }
    // Each split triangle adds exactly two points, and JoinPointsAlongPlane reads them back as
    // pairs, so nothing else may be pushed between them.
    _pointsAlongPlane.push_back(i1.position);
    _pointsAlongPlane.push_back(i2.position);
}

// The remap spares a hash lookup when a source vertex comes up again. Two source vertices with
// equal values still end in one vertex, as AddCorner merges them. The reference into the remap
// stays valid because AddCorner never touches the remaps.
int SlicesMetadata::AddSourceCorner(MeshSide side, const Source& source, size_t vertex) {
    int& made = (side == MeshSide::Positive ? positiveRemap : negativeRemap)[vertex];
    if (made < 0)
        made = AddCorner(SideOf(side), source.vertices[vertex], source.normals[vertex], source.uvs[vertex], true);
    return made;
}

// The order matters: smoothing rebuilds normals from all triangles, so caps and back faces must be
// there first. A solid cut gets caps and never back faces, even when both flags are set.
void SlicesMetadata::Finish() {
    if (_isSolid)
        JoinPointsAlongPlane();
    else if (_createReverseTriangleWindings)
        AddReverseTriangleWinding();
    if (_smoothVertices) SmoothVertices();
}

// A Side holds only pointers, so passing it by value still writes to this object's lists. The
// initialisers follow the field order of Side, with UVs ahead of normals.
SlicesMetadata::Side SlicesMetadata::SideOf(MeshSide side) {
    if (side == MeshSide::Positive)
        return {&_positiveSideVertices, &_positiveSideTriangles, &_positiveSideUvs, &_positiveSideNormals,
                &positiveLookup};
    return {&_negativeSideVertices, &_negativeSideTriangles, &_negativeSideUvs, &_negativeSideNormals,
            &negativeLookup};
}

void SlicesMetadata::AddTrianglesNormalAndUvs(MeshSide side, const std::array<Corner, 3>& corners,
                                              bool shareVertices) {
    AddTrianglesNormalsAndUvs(SideOf(side), corners, shareVertices);
}

void SlicesMetadata::AddTrianglesNormalsAndUvs(Side s, const std::array<Corner, 3>& corners,
                                               bool shareVertices) {
    for (int k = 0; k < 3; ++k) {
        const Corner& c = corners[static_cast<size_t>(k)];
        // Starting from corner k and going round keeps the winding, so all three corners get a
        // normal facing the same way.
        const Vector3 normal =
            c.hasNormal ? c.normal
                        : ComputeNormal(c.position, corners[static_cast<size_t>((k + 1) % 3)].position,
                                        corners[static_cast<size_t>((k + 2) % 3)].position);
        s.triangles->push_back(AddCorner(s, c.position, normal, c.uv, shareVertices));
    }
}

int SlicesMetadata::AddCorner(Side s, const Vector3& position, const Vector3& normal, const Vector2& uv,
                              bool share) {
    std::uint32_t hash = 0;
    size_t slot = 0;
    // The lookup runs even without sharing, so that an unshared vertex with new values is recorded
    // and a later sharing call can merge into it.
    const int found = s.lookup->Find(s, position, normal, uv, hash, slot);
    if (share && found >= 0) return found;
    const int index = AddVertNormalUv(s, position, normal, uv);
    // The first vertex with these values stays the one later corners merge into.
    if (found < 0) s.lookup->Place(slot, hash, index);
    return index;
}

// Pushes to all three lists together, so one index is valid in each of them.
int SlicesMetadata::AddVertNormalUv(Side s, const Vector3& position, const Vector3& normal,
                                    const Vector2& uv) {
    const int index = static_cast<int>(s.vertices->size());
    s.vertices->push_back(position);
    s.normals->push_back(normal);
    s.uvs->push_back(uv);
    return index;
}

// The corner order sets the direction: (0,0,0), (1,0,0), (0,1,0) gives (0,0,1), and swapping the
// last two gives (0,0,-1).
Vector3 SlicesMetadata::ComputeNormal(const Vector3& a, const Vector3& b, const Vector3& c) {
    return engine::Normalized(glm::cross(b - a, c - a));
}

// Solves dot(normal, p) + distance = 0 along the edge. For normal (0,1,0), distance -1, a at the
// origin and b = (0,4,0), t is 1, the point is (0,1,0) and the fraction is 0.25. A zero-length
// edge, or one parallel to the plane, gives a itself and fraction 0.
Vector3 SlicesMetadata::GetDistanceRelativeToPlane(const Vector3& a, const Vector3& b,
                                                   float& fraction) const {
    const Vector3 edge = b - a;
    const float length = glm::length(edge);
    if (length <= 0.0f) {
        fraction = 0.0f;
        return a;
    }
    const Vector3 u = edge / length;
    const float along = glm::dot(_plane.normal, u);
    const float t = along == 0.0f ? 0.0f : -(glm::dot(_plane.normal, a) + _plane.distance) / along;
    // The clamp stops rounding from carrying UVs and normals past the ends of the edge.
    fraction = std::clamp(t / length, 0.0f, 1.0f);
    return a + u * t;
}

SlicesMetadata::Corner SlicesMetadata::GetRayPlaneIntersectionPointAndUv(const Corner& a, const Corner& b,
                                                                         float* fraction) const {
    Corner out;
    float f = 0.0f;
    out.position = GetDistanceRelativeToPlane(a.position, b.position, f);
    out.uv = InterpolateUvs(a.uv, b.uv, f);
    if (fraction) *fraction = f;
    return out;
}

SlicesMetadata::Corner SlicesMetadata::GetRayPlaneIntersectionPointUvAndNormal(const Corner& a,
                                                                               const Corner& b) const {
    float f = 0.0f;
    Corner out = GetRayPlaneIntersectionPointAndUv(a, b, &f);
    // A blend of two unit vectors is shorter than one unit, so it is normalized again: halfway
    // between (1,0,0) and (0,1,0) the length is about 0.71.
    out.normal = engine::Normalized(a.normal + (b.normal - a.normal) * f);
    out.hasNormal = true;
    return out;
}

Vector2 SlicesMetadata::InterpolateUvs(const Vector2& a, const Vector2& b, float fraction) {
    return a + (b - a) * fraction;
}

// Takes the middle between the first cut point and the one farthest from it. For the corners
// (0,0,0), (2,0,0), (2,0,2), (0,0,2) the farthest is (2,0,2), which gives (1,0,1).
Vector3 SlicesMetadata::GetHalfwayPoint() const {
    if (_pointsAlongPlane.empty()) return Vector3(0.0f);
    const Vector3 first = _pointsAlongPlane.front();
    Vector3 farthest(0.0f);
    float best = 0.0f;
    for (const Vector3& p : _pointsAlongPlane) {
        const float d = glm::length(p - first);
        if (d > best) {
            best = d;
            farthest = p;
        }
    }
    return (first + farthest) * 0.5f;
}

// Builds the cap as a fan: each pair of cut points forms a triangle with the centre, once per half
// with opposite winding. Cap corners are not shared and all have UV (0,0).
void SlicesMetadata::JoinPointsAlongPlane() {
    const Vector3 centre = GetHalfwayPoint();
    const Vector2 uv(0.0f);
    for (size_t i = 0; i + 1 < _pointsAlongPlane.size(); i += 2) {
        const Vector3 p0 = _pointsAlongPlane[i];
        const Vector3 p1 = _pointsAlongPlane[i + 1];
        const Vector3 n = engine::Normalized(glm::cross(p1 - centre, p0 - centre));
        auto corner = [&](const Vector3& p, const Vector3& normal) { return Corner{p, normal, true, uv}; };
        // n is the normal for the order centre, p1, p0. Each cap must face away from its own half,
        // so the positive half takes the direction against the plane normal and the negative half
        // the one along it.
        if (glm::dot(n, _plane.normal) > 0.0f) {
            AddTrianglesNormalAndUvs(MeshSide::Positive, {corner(centre, -n), corner(p0, -n), corner(p1, -n)},
                                     false);
            AddTrianglesNormalAndUvs(MeshSide::Negative, {corner(centre, n), corner(p1, n), corner(p0, n)},
                                     false);
        } else {
            AddTrianglesNormalAndUvs(MeshSide::Positive, {corner(centre, n), corner(p1, n), corner(p0, n)},
                                     false);
            AddTrianglesNormalAndUvs(MeshSide::Negative, {corner(centre, -n), corner(p0, -n), corner(p1, -n)},
                                     false);
        }
    }
}

void SlicesMetadata::AddReverseTriangleWinding() {
    AddReverseTriangleWinding(SideOf(MeshSide::Positive));
    AddReverseTriangleWinding(SideOf(MeshSide::Negative));
}

// Back faces get their own copies of the vertices because they need opposite normals; with shared
// ones, smoothing would add front and back faces to zero. The copies are not entered in the
// lookup, so no corner may be added after this.
void SlicesMetadata::AddReverseTriangleWinding(Side s) {
    const int m = static_cast<int>(s.vertices->size());
    const size_t vertexCount = s.vertices->size();
    s.vertices->reserve(vertexCount * 2);
    for (size_t v = 0; v < vertexCount; ++v)
        s.vertices->push_back((*s.vertices)[v]);
    s.uvs->reserve(vertexCount * 2);
    for (size_t v = 0; v < vertexCount; ++v)
        s.uvs->push_back((*s.uvs)[v]);
    const std::vector<Vector3> flipped = FlipNormals(*s.normals);
    s.normals->insert(s.normals->end(), flipped.begin(), flipped.end());
    // This counts indices, not triangles, and is read before the loop so that the new back faces
    // are not reversed again.
    const size_t triangleCount = s.triangles->size();
    s.triangles->reserve(triangleCount * 2);
    for (size_t t = 0; t + 2 < triangleCount; t += 3) {
        const int a = (*s.triangles)[t], b = (*s.triangles)[t + 1], c = (*s.triangles)[t + 2];
        // Swapping the last two corners turns the winding. With m = 4, triangle 0, 1, 2 becomes 4,
        // 6, 5.
        s.triangles->push_back(a + m);
        s.triangles->push_back(c + m);
        s.triangles->push_back(b + m);
    }
}

std::vector<Vector3> SlicesMetadata::FlipNormals(const std::vector<Vector3>& normals) {
    std::vector<Vector3> out;
    out.reserve(normals.size());
    for (const Vector3& n : normals)
        out.push_back(-n);
    return out;
}

void SlicesMetadata::SmoothVertices() {
    DoSmoothing(SideOf(MeshSide::Positive));
    DoSmoothing(SideOf(MeshSide::Negative));
}

// Only corners that use the same index are smoothed together, so vertices kept apart by a UV seam
// or by unshared corners keep separate normals. The new normals no longer match the lookup's
// hashes, so this has to come last.
void SlicesMetadata::DoSmoothing(Side s) {
    std::vector<Vector3>& normals = *s.normals;
    const std::vector<Vector3>& v = *s.vertices;
    std::fill(normals.begin(), normals.end(), Vector3(0.0f));
    const std::vector<int>& tris = *s.triangles;
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        const auto a = static_cast<size_t>(tris[t]), b = static_cast<size_t>(tris[t + 1]),
                   c = static_cast<size_t>(tris[t + 2]);
        // Left unnormalized on purpose: its length is twice the triangle's area, so larger faces
        // weigh more in the sum.
        const Vector3 face = glm::cross(v[b] - v[a], v[c] - v[a]);
        normals[a] += face;
        normals[b] += face;
        normals[c] += face;
    }
    for (Vector3& n : normals)
        n = engine::Normalized(n);
}

// The same Mesh object is refilled on each call, so whoever got it earlier sees the rewrite and
// loses changes made to it. Before a frame-spread pass ends, the lists hold only part of the half.
void SlicesMetadata::SetMeshData(MeshSide side) {
    std::shared_ptr<engine::Mesh>& mesh = side == MeshSide::Positive ? _positiveSideMesh : _negativeSideMesh;
    if (!mesh)
        mesh = std::make_shared<engine::Mesh>(side == MeshSide::Positive ? "PositiveSide" : "NegativeSide");
    Side s = SideOf(side);
    // Triangles first cleared so the new vertex list is never refused for them.
    mesh->SetTriangles({});
    mesh->SetVertices(*s.vertices);
    mesh->SetTriangles(*s.triangles);
    mesh->SetNormals(*s.normals);
    mesh->SetUVs(*s.uvs);
}

std::shared_ptr<engine::Mesh> SlicesMetadata::PositiveSideMesh() {
    SetMeshData(MeshSide::Positive);
    return _positiveSideMesh;
}

std::shared_ptr<engine::Mesh> SlicesMetadata::NegativeSideMesh() {
    SetMeshData(MeshSide::Negative);
    return _negativeSideMesh;
}
