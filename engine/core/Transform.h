#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/ChildList.h"
#include "engine/core/Component.h"
#include "engine/math/MathTypes.h"

namespace engine {

enum class Space { World, Self };

// Position, rotation and scale of a scene object, and its place in the hierarchy.
// Every GameObject has exactly one, as its first component.
class Transform : public Component {
public:
    Transform();
    ~Transform() override;

    // Local pose, relative to the parent.
    const Vector3& localPosition() const { return localPos; }
    void SetLocalPosition(const Vector3& p);
    const Quaternion& localRotation() const { return localRot; }
    void SetLocalRotation(const Quaternion& q);
    const Vector3& localScale() const { return localScl; }
    void SetLocalScale(const Vector3& s);
    Vector3 localEulerAngles() const;
    void SetLocalEulerAngles(const Vector3& degrees);
    void SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q);

    // World pose.
    Vector3 position() const;
    void SetPosition(const Vector3& p);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& q);
    Vector3 eulerAngles() const;
    void SetEulerAngles(const Vector3& degrees);
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
    Vector3 lossyScale() const;

    Vector3 right() const;
    Vector3 up() const;
    Vector3 forward() const;
    void SetForward(const Vector3& f);
    void SetUp(const Vector3& u);
    void SetRight(const Vector3& r);

    const Matrix4x4& localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const;

    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    // Rotation only.
    Vector3 TransformDirection(const Vector3& d) const;
    Vector3 InverseTransformDirection(const Vector3& d) const;
    // Rotation and scale, no translation.
    Vector3 TransformVector(const Vector3& v) const;
    Vector3 InverseTransformVector(const Vector3& v) const;

    void Translate(const Vector3& delta, Space relativeTo = Space::Self);
    void Rotate(const Vector3& eulerDegrees, Space relativeTo = Space::Self);
    void RotateAround(const Vector3& point, const Vector3& axis, float degrees);
    void LookAt(const Vector3& worldPosition, const Vector3& worldUp = Vector3(0, 1, 0));
    void LookAt(const Transform& target, const Vector3& worldUp = Vector3(0, 1, 0));

    // Hierarchy.
    Ref<Transform> parent() const { return Ref<Transform>(parentTransform); }
    Transform* parentPtr() const { return parentTransform; }
    // worldPositionStays keeps the world pose (the local pose is recomputed);
    // false keeps the local pose. A null parent moves the object to the root.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    void SetParent(const Ref<Transform>& newParent, bool worldPositionStays = true) {
        SetParent(newParent.Get(), worldPositionStays);
    }
    int childCount() const { return static_cast<int>(children.size()); }
    Ref<Transform> GetChild(int index) const;
    Transform* GetChildPtr(int index) const { return children[static_cast<size_t>(index)]; }
    // A direct child by name, or a path of names separated by "/" ("PageSelect/3").
    Ref<Transform> Find(const std::string& path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
    bool IsChildOf(const Transform& other) const; // true for itself too
    Ref<Transform> root() const;
    void DetachChildren();

    // Moves on whenever this transform or an ancestor moves; systems that
    // mirror transforms (physics, rendering) compare it with the stamp they
    // last saw. A move stamps only the transform moved: this is the newest
    // stamp along the way up, so that moving a parent costs nothing per
    // descendant that has not been looked at since it last moved.
    std::uint64_t changeStamp() const {
        std::uint64_t s = stamp;
        for (const Transform* p = parentTransform; p; p = p->parentTransform) s = p->stamp > s ? p->stamp : s;
        return s;
    }

    // A system that mirrors a transform without polling its stamp watches it:
    // from then on the hook hears of each move of it or an ancestor that finds
    // it at its last seen pose (its world pose read since it last moved), its
    // object switched on or off in the hierarchy and its layer changed; so
    // the watcher reads the pose as it hears. Watching reads the pose once.
    // One hook for the process; a watch lasts as long as the transform.
    using WatchHook = void (*)(Transform&);
    static void SetWatchHook(WatchHook hook);
    void Watch() {
        watched = true;
        localToWorldMatrix();
    }

protected:
    // Rect transforms and others react to their own changes here: the
    // transform moved, or an ancestor moved while its world pose was current.
    virtual void OnTransformChanged() {}
    virtual void OnParentChanged() {}

private:
    friend class GameObject;
    friend class World;
    void MarkDirty();
    void AttachTo(Transform* newParent, int index);
    void TellWatcher() {
        if (watched && watchHook) watchHook(*this);
    }
    static WatchHook watchHook;

    Vector3 localPos{0.0f};
    Quaternion localRot{1, 0, 0, 0};
    Vector3 localScl{1.0f};
    Transform* parentTransform = nullptr;
    ChildList children;
    mutable Matrix4x4 worldMatrix{1.0f};
    // Dirty transforms have only dirty descendants: reading the world pose
    // cleans the transform and its ancestors, a move dirties the transform and
    // every descendant down to those already dirty.
    mutable bool worldDirty = true;
    std::uint64_t stamp = 0; // of its own last move
    bool watched = false;
};

} // namespace engine
