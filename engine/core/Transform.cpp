/*
 * Stores each pose as local position, rotation and scale, and derives world values through the
 * parent chain. World setters convert their input to local values and then call MarkDirty, which
 * stamps the move, invalidates cached matrices below and tells watchers and subclasses. The matrix
 * is rebuilt only when localToWorldMatrix is next read. SetParent relinks the hierarchy through
 * AttachTo and then restores the world pose if asked.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/math/Quat.h"

namespace engine {
namespace {
// One counter serves all transforms, so stamps from different ancestors can be compared. It starts
// at 1, which makes any move newer than the initial stamp of 0.
std::uint64_t nextStamp = 1;
}

Transform::WatchHook Transform::watchHook = nullptr;
void Transform::SetWatchHook(WatchHook hook) { watchHook = hook; }

Transform::Transform() = default;
Transform::~Transform() = default;

// The moved transform is stamped and announced even if already dirty; only descendants are skipped
// for that reason. Stamp and dirty flag are set before the hooks run, so a hook that reads the
// pose gets the new one.
void Transform::MarkDirty() {
    stamp = nextStamp++;
    worldDirty = true;
    TellWatcher();
    OnTransformChanged();
    if (children.empty()) return;
    // Iterative so deep hierarchies cannot overflow the stack. One stack
    // serves every call: a call from inside OnTransformChanged works above
    // the entries it found and leaves them as they were.
    thread_local std::vector<Transform*> stack;
    // If an outer call has 3 entries waiting, base is 3 and this call stops once the size is back
    // to 3.
    const std::size_t base = stack.size();
    // Drops this call's leftover entries if a hook throws, so that they don't stay on the shared
    // stack for an outer or later call.
    struct Unwind {
        std::size_t base;
        ~Unwind() { stack.resize(base); }
    } unwind{base};
    for (Transform* c : children) stack.push_back(c);
    while (stack.size() > base) {
        Transform* t = stack.back();
        stack.pop_back();
        // Its pose has not been read since it last moved: nor has any below it.
        if (t->worldDirty) continue;
        t->worldDirty = true;
        t->TellWatcher();
        t->OnTransformChanged();
        for (Transform* c : t->children) stack.push_back(c);
    }
}

void Transform::SetLocalPosition(const Vector3& p) {
    localPos = p;
    MarkDirty();
}
void Transform::SetLocalRotation(const Quaternion& q) {
    localRot = NormalizeSafe(q);
    MarkDirty();
}
void Transform::SetLocalScale(const Vector3& s) {
    localScl = s;
    MarkDirty();
}
Vector3 Transform::localEulerAngles() const { return EulerAngles(localRot); }
void Transform::SetLocalEulerAngles(const Vector3& d) { SetLocalRotation(Euler(d)); }
void Transform::SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q) {
    localPos = p;
    localRot = NormalizeSafe(q);
    MarkDirty();
}

// Recursion cleans the ancestors first, so a clean transform never has a dirty parent. The
// reference points at the cache, which changes after a later move; copy it to keep a pose.
const Matrix4x4& Transform::localToWorldMatrix() const {
    if (worldDirty) {
        Matrix4x4 local = TRS(localPos, localRot, localScl);
        // Local applies first, then the parent: under a parent at x = 10 with scale 2, a local x
        // of 1 lands at 12.
        worldMatrix = parentTransform ? parentTransform->localToWorldMatrix() * local : local;
        worldDirty = false;
    }
    return worldMatrix;
}
Matrix4x4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vector3 Transform::position() const { return Vector3(localToWorldMatrix()[3]); }
void Transform::SetPosition(const Vector3& p) {
    // The inverse of the parent's matrix: with the parent at x = 10 and scale 2, a world x of 14
    // is stored as 2.
    localPos = parentTransform ? parentTransform->InverseTransformPoint(p) : p;
    MarkDirty();
}
// Multiplies rotations up the chain instead of extracting one from the matrix, where scale and
// shear would distort it.
Quaternion Transform::rotation() const {
    return parentTransform ? NormalizeSafe(parentTransform->rotation() * localRot) : localRot;
}
void Transform::SetRotation(const Quaternion& q) {
    localRot = parentTransform ? NormalizeSafe(Inverse(parentTransform->rotation()) * NormalizeSafe(q)) : NormalizeSafe(q);
    MarkDirty();
}
Vector3 Transform::eulerAngles() const { return EulerAngles(rotation()); }
void Transform::SetEulerAngles(const Vector3& d) { SetRotation(Euler(d)); }
// This is two moves, so hooks first see the new rotation at the old position.
// SetLocalPositionAndRotation announces a single move.
void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    SetRotation(q);
    SetPosition(p);
}
// Multiplies scales per axis and ignores rotation, so it is approximate when a rotated child sits
// under a non-uniformly scaled parent: that produces shear, which three factors cannot express.
Vector3 Transform::lossyScale() const {
    Vector3 s = localScl;
    for (Transform* p = parentTransform; p; p = p->parentTransform) s *= p->localScl;
    return s;
}

Vector3 Transform::right() const { return rotation() * Vector3(1, 0, 0); }
Vector3 Transform::up() const { return rotation() * Vector3(0, 1, 0); }
Vector3 Transform::forward() const { return rotation() * Vector3(0, 0, 1); }
void Transform::SetForward(const Vector3& f) { SetRotation(LookRotation(f, Vector3(0, 1, 0))); }
void Transform::SetUp(const Vector3& u) {
    // Takes the shortest arc from world up, so the previous heading is not kept.
    SetRotation(glm::rotation(Vector3(0, 1, 0), Normalized(u)));
}
void Transform::SetRight(const Vector3& r) {
    SetRotation(glm::rotation(Vector3(1, 0, 0), Normalized(r)));
}

// A w of 1 lets the matrix's translation apply; the vector versions below pass 0 to leave it out.
Vector3 Transform::TransformPoint(const Vector3& p) const { return Vector3(localToWorldMatrix() * Vector4(p, 1)); }
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    return Vector3(worldToLocalMatrix() * Vector4(p, 1));
}
Vector3 Transform::TransformDirection(const Vector3& d) const { return rotation() * d; }
Vector3 Transform::InverseTransformDirection(const Vector3& d) const { return Inverse(rotation()) * d; }
Vector3 Transform::TransformVector(const Vector3& v) const { return Vector3(localToWorldMatrix() * Vector4(v, 0)); }
Vector3 Transform::InverseTransformVector(const Vector3& v) const {
    return Vector3(worldToLocalMatrix() * Vector4(v, 0));
}

void Transform::Translate(const Vector3& delta, Space relativeTo) {
    // The delta is rotated but not scaled: on an object of scale 5, a delta of length 1 still
    // moves it one world unit.
    SetPosition(position() + (relativeTo == Space::Self ? TransformDirection(delta) : delta));
}
// Multiplying on the right turns about the object's own axes, on the left about the world's.
void Transform::Rotate(const Vector3& e, Space relativeTo) {
    Quaternion q = Euler(e);
    if (relativeTo == Space::Self)
        SetLocalRotation(localRot * q);
    else
        SetRotation(q * rotation());
}
void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
    Quaternion q = AngleAxis(degrees, axis);
    // Swings the offset from the pivot: 180 degrees about Y around the origin takes (1, 0, 0) to
    // (-1, 0, 0). The rotation below then turns the object by the same amount.
    SetPosition(point + q * (position() - point));
    SetRotation(q * rotation());
}
void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
    Vector3 d = target - position();
    // A target at the same spot gives no direction, so the rotation stays as it is.
    if (glm::length(d) < 1e-6f) return;
    SetRotation(LookRotation(d, worldUp));
}
void Transform::LookAt(const Transform& target, const Vector3& worldUp) { LookAt(target.position(), worldUp); }

Ref<Transform> Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) {
        Log::Error("Transform child out of bounds");
        return {};
    }
    return Ref<Transform>(children[static_cast<size_t>(index)]);
}

// For "PageSelect/3" the first pass takes "PageSelect" up to the slash at 10, and the second
// starts at 11 and takes "3". A missing name ends the walk with an empty Ref.
Ref<Transform> Transform::Find(const std::string& path) const {
    const Transform* current = this;
    size_t start = 0;
    while (current && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const Transform* next = nullptr;
        // The first child with the name wins and there is no backtracking: if two children are
        // called "A" and only the second has a "B", "A/B" finds nothing.
        for (Transform* c : current->children)
            if (c->owner()->name() == part) {
                next = c;
                break;
            }
        current = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return Ref<Transform>(const_cast<Transform*>(current == this ? nullptr : current));
}

int Transform::GetSiblingIndex() const {
    if (parentTransform) return static_cast<int>(parentTransform->children.IndexOf(this));
    if (Scene* s = owner()->scene()) {
        auto& r = s->roots;
        auto it = std::find(r.begin(), r.end(), owner());
        return it == r.end() ? 0 : static_cast<int>(it - r.begin());
    }
    return 0;
}

// The index counts positions after the item has been taken out: moving A to 2 in the root list A,
// B, C leaves B, C, and A goes in at the end. Large values such as the one from SetAsLastSibling
// are clamped there.
void Transform::SetSiblingIndex(int index) {
    auto move = [&](auto& list, auto* item) {
        auto it = std::find(list.begin(), list.end(), item);
        if (it == list.end()) return;
        list.erase(it);
        size_t at = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(list.size())));
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), item);
    };
    if (parentTransform) {
        ChildList& list = parentTransform->children;
        if (!list.Remove(this)) return;
        // Negative values are raised to 0 before the cast, which would otherwise turn them into
        // huge indices.
        list.Insert(static_cast<size_t>(std::max(index, 0)), this);
    } else if (Scene* s = owner()->scene())
        move(s->roots, owner());
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parentTransform)
        if (t == &other) return true;
    return false;
}

Ref<Transform> Transform::root() const {
    const Transform* t = this;
    while (t->parentTransform) t = t->parentTransform;
    return Ref<Transform>(const_cast<Transform*>(t));
}

// Changes only the links and the scene membership. The caller must fix the local pose and call
// MarkDirty afterwards. The old parent pointer says which list holds the object, so removal comes
// before it is overwritten. A negative index appends.
void Transform::AttachTo(Transform* newParent, int index) {
    World& world = World::Get();
    GameObject* go = owner();
    if (parentTransform) {
        parentTransform->children.Remove(this);
    } else {
        world.RemoveRoot(*go);
    }
    parentTransform = newParent;
    if (newParent) {
        auto& c = newParent->children;
        if (index < 0)
            c.push_back(this);
        else
            c.Insert(static_cast<size_t>(index), this);
        world.MoveToScene(*go, newParent->owner()->scene());
    } else {
        // A detached object stays in its own scene and falls back to the active scene only if it
        // has none.
        world.AddRoot(*go, go->scene() ? go->scene() : world.activeScene());
    }
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parentTransform) return;
    // IsChildOf is true for the object itself, so this also refuses self-parenting. A cycle would
    // make the walks up the parent chain endless.
    if (newParent && newParent->IsChildOf(*this)) {
        Log::Error("Cannot make an object a child of its own descendant");
        return;
    }
    // Read before relinking, because rotation and scale are computed through the parent chain and
    // would afterwards be measured through the new parent.
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    AttachTo(newParent, -1);
    if (worldPositionStays) {
        if (newParent) {
            localPos = newParent->InverseTransformPoint(wp);
            localRot = NormalizeSafe(Inverse(newParent->rotation()) * wr);
            Vector3 ps = newParent->lossyScale();
            // A world scale of 6 under a parent scale of 2 becomes a local 3. An axis the parent
            // flattens to 0 gets 0 instead of a division by zero.
            localScl = Vector3(ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0, ps.z != 0 ? ws.z / ps.z : 0);
        } else {
            localPos = wp;
            localRot = wr;
            localScl = ws;
        }
    }
    // Needed even when the local pose is kept, since the same local values now give a different
    // world pose.
    MarkDirty();
    // Activation follows the new parent.
    World::Get().Activate(*owner(), owner()->activeSelf());
    OnParentChanged();
}

// Each SetParent call removes the child from this list, so the loop takes the last one until none
// is left instead of iterating over a changing list.
void Transform::DetachChildren() {
    while (!children.empty()) children.back()->SetParent(nullptr, true);
}

} // namespace engine
