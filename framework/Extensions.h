#pragma once
// Small routines over transforms, vectors and lists that many parts of the game share.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/math/MathTypes.h"
#include "engine/math/Random.h"

class TransformExtensions {
public:
    static void ResetLocal(engine::Transform& t, const engine::Vector3& pos = engine::Vector3(0));
    static void ResetWorld(engine::Transform& t);
    static std::vector<engine::Ref<engine::Transform>> GetChildrenWithTag(engine::Transform& t, const std::string& tag);
    // All direct children first, then the same walk below each child in turn.
    static std::vector<engine::Ref<engine::Transform>> GetAllChildren(engine::Transform& t, bool recursive = false);
    static void ActionOnChildren(engine::Transform& t, const std::function<void(engine::Transform&)>& action,
                                 bool recursive = false);
    static void Lerp(engine::Transform& t, const engine::Transform& fromTr, const engine::Transform& toTr, float time,
                     bool scale = false);
};

class VectorExtensions {
public:
    static engine::Vector2 _XY(const engine::Vector3& v) { return {v.x, v.y}; }
    static engine::Vector2 _XZ(const engine::Vector3& v) { return {v.x, v.z}; }
    static engine::Vector2 _YZ(const engine::Vector3& v) { return {v.y, v.z}; }
    static engine::Quaternion AsQuaternion(const engine::Vector4& v) { return engine::Quaternion(v.w, v.x, v.y, v.z); }
};

class StringExtensions {
public:
    // Culture-invariant: only ASCII letters fold.
    static bool EqualsIgnoreCase(const std::string& a, const std::string& b);
};

class ListExtension {
public:
    template <typename T> static void Shuffle(std::vector<T>& ts) {
        const int n = static_cast<int>(ts.size());
        for (int i = 0; i + 1 < n; ++i) {
            int j = engine::Random::Range(i, n);
            std::swap(ts[static_cast<size_t>(i)], ts[static_cast<size_t>(j)]);
        }
    }
};

namespace engine {
class ParticleSystem;
}

// Acts on a particle system and every active system below it.
class ParticleSystemExstensions {
public:
    static void StopEmissionAllParticles(engine::ParticleSystem& ps);
    static void StopAllParticles(engine::ParticleSystem& ps);
    static void PlayAllParticles(engine::ParticleSystem& ps);
};
