#pragma once
// Designer-authored curves: a value over time, shaped by keys with tangents.
#include <cstddef>
#include <initializer_list>
#include <vector>

namespace engine {

struct Keyframe {
    float time = 0;
    float value = 0;
    // Slopes (value per unit time) arriving at and leaving the key. An infinite
    // slope on either side of a segment makes it a step that holds the left value.
    float inTangent = 0;
    float outTangent = 0;

    constexpr Keyframe() = default;
    constexpr Keyframe(float time_, float value_, float inTangent_ = 0, float outTangent_ = 0)
        : time(time_), value(value_), inTangent(inTangent_), outTangent(outTangent_) {}
    bool operator==(const Keyframe&) const = default;
};

// Cubic Hermite segments between keys. Before the first key and after the last
// the curve holds the end values. An empty curve is 0 everywhere.
class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys may come in any order; two keys at the same time keep the first.
    AnimationCurve(std::initializer_list<Keyframe> keys);
    explicit AnimationCurve(const std::vector<Keyframe>& keys);

    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);
    // Flat at both ends, so it starts and stops gently.
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
    // EaseInOut(0, 0, 1, 1): the curve a freshly added tween gets.
    static AnimationCurve DefaultEaseInOut();

    float Evaluate(float time) const;

    // Sorted by time, no two at the same time.
    const std::vector<Keyframe>& keys() const { return keys_; }
    std::size_t length() const { return keys_.size(); }
    const Keyframe& operator[](std::size_t index) const { return keys_[index]; }

    // Returns the index the key landed at, or -1 if a key already sits at that time
    // (or the time is not finite).
    int AddKey(const Keyframe& key);
    int AddKey(float time, float value) { return AddKey(Keyframe(time, value)); }
    // Replaces a key (re-sorting if its time moved). Returns its new index, or -1
    // (changing nothing) if the index is out of range or another key has that time.
    int MoveKey(std::size_t index, const Keyframe& key);
    void RemoveKey(std::size_t index);
    void SetKeys(const std::vector<Keyframe>& keys);
    // Gives key `index` one slope on both sides, so the curve runs through it
    // without a kink. weight 1 takes the slope of the line through its two
    // neighbours (the one neighbour at an end key), 0 makes the key flat, values
    // in between blend the two. An index out of range changes nothing.
    void SmoothTangents(std::size_t index, float weight);

    bool operator==(const AnimationCurve&) const = default;

private:
    std::vector<Keyframe> keys_;
};

} // namespace engine
