/*
 * Evaluates a value over time by cubic Hermite interpolation between keys kept in a sorted vector.
 * The constructors, SetKeys and MoveKey all insert through AddKey, which keeps the times finite
 * and strictly increasing. Evaluate's binary search and the divisions by time differences rely on
 * that order. The factory functions shape their curves purely through the tangents they give the
 * two end keys.
 */
#include "engine/math/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace engine {

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) : AnimationCurve(std::vector<Keyframe>(keys)) {}

AnimationCurve::AnimationCurve(const std::vector<Keyframe>& keys) { SetKeys(keys); }

void AnimationCurve::SetKeys(const std::vector<Keyframe>& keys) {
    keys_.clear();
    // AddKey's result is ignored, so keys with a repeated or non-finite time are dropped silently.
    for (const Keyframe& k : keys) AddKey(k);
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    if (t0 == t1) return AnimationCurve{Keyframe(t0, v0)};
    // With both tangents equal to the chord's slope, the cubic reduces to a straight line. From
    // (0, 0) to (2, 10) the slope is 5, and time 1 evaluates to 5.
    float slope = (v1 - v0) / (t1 - t0);
    return AnimationCurve{Keyframe(t0, v0, slope, slope), Keyframe(t1, v1, slope, slope)};
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) { return Linear(t0, value, t1, value); }

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    if (t0 == t1) return AnimationCurve{Keyframe(t0, v0)};
    // The tangents default to zero, which flattens both ends: DefaultEaseInOut gives about 0.156
    // at time 0.25 and 0.5 at time 0.5.
    return AnimationCurve{Keyframe(t0, v0), Keyframe(t1, v1)};
}

AnimationCurve AnimationCurve::DefaultEaseInOut() { return EaseInOut(0, 0, 1, 1); }

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    if (time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;

    // The end checks above leave a time strictly between the first and last keys, so the first
    // later key exists and has a key before it. A time equal to an inner key's lands at the start
    // of the segment that key opens, which is where a step changes value.
    auto right = std::upper_bound(keys_.begin(), keys_.end(), time,
                                  [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& k1 = *right;
    const Keyframe& k0 = *(right - 1);
    if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;

    float span = k1.time - k0.time;
    float s = (time - k0.time) / span;
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1;
    float h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2;
    float h11 = s3 - s2;
    // Tangents are per unit time; the Hermite basis works in segment-fraction units.
    return h00 * k0.value + h10 * span * k0.outTangent + h01 * k1.value + h11 * span * k1.inTangent;
}

int AnimationCurve::AddKey(const Keyframe& key) {
    // A NaN time would break the ordering every lookup relies on.
    if (!std::isfinite(key.time)) return -1;
    auto at = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                               [](const Keyframe& k, float t) { return k.time < t; });
    if (at != keys_.end() && at->time == key.time) return -1;
    // Take the index before inserting: insertion may reallocate and invalidate begin().
    auto index = at - keys_.begin();
    keys_.insert(at, key);
    return static_cast<int>(index);
}

int AnimationCurve::MoveKey(std::size_t index, const Keyframe& key) {
    if (index >= keys_.size()) return -1;
    // The clash test runs before the erase, so a time already taken by another key leaves the
    // curve untouched. The key's own index is skipped, letting it change value while keeping its
    // time.
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        if (i != index && keys_[i].time == key.time) return -1;
    }
    keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(index));
    return AddKey(key);
}

void AnimationCurve::SmoothTangents(std::size_t index, float weight) {
    if (index >= keys_.size() || keys_.size() < 2) return;
    // An end key stands in for its missing neighbour. For keys (0, 0), (1, 4), (2, 2) the middle
    // slope is (2 - 0) / 2 = 1, and weight 0.5 makes both tangents 0.5.
    const Keyframe& left = keys_[index > 0 ? index - 1 : index];
    const Keyframe& right = keys_[index + 1 < keys_.size() ? index + 1 : index];
    // Keys sit at distinct times, and left and right differ since there are two or more.
    float slope = (right.value - left.value) / (right.time - left.time);
    float tangent = std::isfinite(weight) ? slope * weight : 0.0f;
    keys_[index].inTangent = tangent;
    keys_[index].outTangent = tangent;
}

void AnimationCurve::RemoveKey(std::size_t index) {
    if (index < keys_.size()) keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(index));
}

} // namespace engine
