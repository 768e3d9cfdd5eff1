/*
 * Each Move finds its entry by key, copies it, records the start pose and gives
 * RoutineHelper::Lerp a step function that blends from that pose to the target. The Rigidbody
 * overloads step through MovePosition on physics steps, the Transform ones set the position
 * directly. If the entry or the moving object is missing, the callback runs before Move returns,
 * so callers must be ready for that. Nothing is kept about a running move, so a second one on the
 * same object does not replace the first.
 */
#pragma once
// Moves an object to one of a few named target poses placed in the scene,
// along designer curves, over a designer duration. Each move is one routine on
// the shared routine host, so it outlives the animator's own object.
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quat.h"
#include "engine/physics/Rigidbody.h"
#include "engine/serial/Field.h"
#include "framework/RoutineHelper.h"

// T is the key type: it needs == for the lookup and a cast to long long for the warning in Find,
// which an enum satisfies.
template <typename T> class ObjectAnimationBase : public engine::Behaviour {
public:
    // One designer entry: the key, the target pose, and how to get there. The default curves are
    // straight lines from (0,0) to (1,1), so an untouched entry moves evenly.
    struct ObjectMove {
        T ingredientPosition{};
        engine::Ref<engine::Transform> transform;
        // When set, positions use curveX, curveY and curveZ and ignore curve; when clear, it is
        // the other way round.
        bool splitAxis = false;
        engine::AnimationCurve curve = engine::AnimationCurve::Linear(0, 0, 1, 1);
        engine::AnimationCurve curveX = engine::AnimationCurve::Linear(0, 0, 1, 1);
        engine::AnimationCurve curveY = engine::AnimationCurve::Linear(0, 0, 1, 1);
        engine::AnimationCurve curveZ = engine::AnimationCurve::Linear(0, 0, 1, 1);
        float moveDuration = 0;

        void VisitFields(engine::FieldVisitor& v) {
            v("ingredientPosition", ingredientPosition);
            v("transform", transform);
            v("splitAxis", splitAxis);
            v("curve", curve);
            v("curveX", curveX);
            v("curveY", curveY);
            v("curveZ", curveZ);
            v("moveDuration", moveDuration);
        }

        // Reads the target's position on each call, so a target that moves during the move is
        // followed. The transform must be alive; the step functions check it first.
        engine::Vector3 Lerp(const engine::Vector3& from, float t) const { return Lerp(from, transform->position(), t); }
        engine::Vector3 Lerp(const engine::Vector3& from, const engine::Vector3& to, float t) const {
            // From x = 2 to x = 6 with a curve value of 0.25 this gives 3. The clamp stops an
            // overshooting curve at the target.
            if (!splitAxis) return from + (to - from) * engine::Clamp01(curve.Evaluate(t));
            // Separate weights bend the path: from (0,0,0) to (4,2,0), with curveX at 0.5 and
            // curveY already at 1, the point is (2,2,0), so the object rises before it arrives.
            return {from.x + (to.x - from.x) * engine::Clamp01(curveX.Evaluate(t)),
                    from.y + (to.y - from.y) * engine::Clamp01(curveY.Evaluate(t)),
                    from.z + (to.z - from.z) * engine::Clamp01(curveZ.Evaluate(t))};
        }
        engine::Quaternion Lerp(const engine::Quaternion& from, float t) const {
            return Lerp(from, transform->rotation(), t);
        }
        engine::Quaternion Lerp(const engine::Quaternion& from, const engine::Quaternion& to, float t) const {
            // A rotation has no axes to split, so curveX stands in for all of it. Unlike the
            // position weights, this one is passed on without a clamp.
            const float w = splitAxis ? curveX.Evaluate(t) : curve.Evaluate(t);
            return engine::QuatLerp(from, to, w);
        }
    };

    // Searched from the front, so of two entries with the same key only the first is used.
    std::vector<ObjectMove> ingredientMoves;

    void VisitFields(engine::FieldVisitor& v) override { v("ingredientMoves", ingredientMoves); }
    // Whether the list has a target for that key (the level templates are checked against it).
    bool HasMove(T position) const {
        for (const auto& m : ingredientMoves)
            if (m.ingredientPosition == position) return true;
        return false;
    }

    // The body follows the target's position and rotation, on physics steps.
    void Move(const engine::Ref<engine::Rigidbody>& ingredient, T position, std::function<void()> onComplete) {
        const ObjectMove* entry = Find(position);
        // Find runs first, so a missing key is logged even when there is no object to move. A
        // missing object alone completes without a message.
        if (!entry || !ingredient) return CompleteAtOnce(onComplete);
        // The step function captures this copy. The routine may outlive this component, and a
        // pointer into ingredientMoves would then dangle.
        ObjectMove move = *entry;
        // The start pose is read once. Blending from the current pose on each step would compound
        // the weights and distort the curve.
        const engine::Vector3 startPos = ingredient->transform()->position();
        const engine::Quaternion startRot = ingredient->transform()->rotation();
        RoutineHelper::Lerp(
            move.moveDuration,
            [move, ingredient, startPos, startRot](float t) {
                // Either object can be destroyed while the move runs, so both are checked on every
                // step.
                if (!ingredient || !move.transform) return;
                ingredient->MovePosition(move.Lerp(startPos, t));
                ingredient->MoveRotation(move.Lerp(startRot, t));
            },
            std::move(onComplete), false, true);
    }

    // The transform follows the target's position, at frame ends.
    void Move(const engine::Ref<engine::Transform>& ingredient, T position, std::function<void()> onComplete) {
        const ObjectMove* entry = Find(position);
        if (!entry || !ingredient) return CompleteAtOnce(onComplete);
        ObjectMove move = *entry;
        const engine::Vector3 startPos = ingredient->position();
        RoutineHelper::Lerp(
            move.moveDuration,
            [move, ingredient, startPos](float t) {
                // The same two checks as for a body; the rotation is left alone here.
                if (ingredient && move.transform) ingredient->SetPosition(move.Lerp(startPos, t));
            },
            std::move(onComplete), false, false);
    }

    // The entry gives only curves and duration; the position is the caller's.
    void Move(const engine::Ref<engine::Transform>& ingredient, T position, engine::Vector3 overridePosition,
              std::function<void()> onComplete) {
        // The key must still have an entry although the destination is given: without one the move
        // completes at once and the object stays where it is.
        const ObjectMove* entry = Find(position);
        if (!entry || !ingredient) return CompleteAtOnce(onComplete);
        ObjectMove move = *entry;
        const engine::Vector3 startPos = ingredient->position();
        RoutineHelper::Lerp(
            move.moveDuration,
            [move, ingredient, startPos, overridePosition](float t) {
                // The destination is a captured value, so it stays fixed during the move and the
                // entry's transform may be unset.
                if (ingredient) ingredient->SetPosition(move.Lerp(startPos, overridePosition, t));
            },
            std::move(onComplete), false, false);
    }

    // The same for a body, moved on physics steps. Its rotation is not driven, unlike in the
    // overload that follows a target.
    void Move(const engine::Ref<engine::Rigidbody>& ingredient, T position, engine::Vector3 overridePosition,
              std::function<void()> onComplete) {
        const ObjectMove* entry = Find(position);
        if (!entry || !ingredient) return CompleteAtOnce(onComplete);
        ObjectMove move = *entry;
        const engine::Vector3 startPos = ingredient->transform()->position();
        RoutineHelper::Lerp(
            move.moveDuration,
            [move, ingredient, startPos, overridePosition](float t) {
                if (ingredient) ingredient->MovePosition(move.Lerp(startPos, overridePosition, t));
            },
            std::move(onComplete), false, true);
    }

private:
    // A move that cannot start still calls back, so whoever waits on it goes on.
    static void CompleteAtOnce(const std::function<void()>& onComplete) {
        // Callers may pass no callback; calling an empty std::function would throw.
        if (onComplete) onComplete();
    }

    // The pointer is valid only until ingredientMoves changes, so callers copy the entry straight
    // away.
    const ObjectMove* Find(T position) const {
        for (const auto& m : ingredientMoves)
            if (m.ingredientPosition == position) return &m;
        // Say which key is missing; the move then completes at once.
        engine::Log::Warning("ObjectAnimationBase: no move entry for key " +
                             std::to_string(static_cast<long long>(position)) + " on \"" + gameObject()->name() +
                             "\"");
        return nullptr;
    }
};
