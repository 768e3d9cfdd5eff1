#pragma once
#include <limits>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Geometry.h"
#include "engine/math/MathTypes.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

class Collider;

// Whether a query reports trigger colliders. UseGlobal follows Physics::queriesHitTriggers.
enum class QueryTriggerInteraction { UseGlobal = 0, Ignore = 1, Collide = 2 };

// The 3D physics world's settings, stepping and queries.
class Physics {
public:
    static constexpr int IgnoreRaycastLayer = 1 << 2;
    static constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;
    static constexpr int AllLayers = ~0;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    // Read every step; change them at any time. A world reset puts them back.
    static inline Vector3 gravity{0.0f, -9.81f, 0.0f};
    // When false the frame loop does not step the world; call Simulate instead.
    static inline bool autoSimulation = true;
    static inline bool queriesHitTriggers = true;
    // Queries first bring the world up to date with moved transforms. Code that
    // runs many queries in a row with nothing moving in between (particles)
    // may switch this off around them, after one SyncTransforms.
    static inline bool autoSyncTransforms = true;

    // Advances the world by `step` seconds now, then tells the contacts found.
    // Meant for when autoSimulation is off (tools that settle a scene).
    static void Simulate(float step);
    // Brings the world up to date with moved transforms and changed components.
    // Queries and stepping do this themselves.
    static void SyncTransforms();

    // Layers whose colliders pass through each other (and hear no contacts).
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);

    // Nearest hit along the ray, up to maxDistance (at most 5000 units: hits are
    // found as a fraction of the ray, and longer rays lose precision). The
    // direction need not be normalised.
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Infinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = Infinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Every collider along the ray, each once with its nearest hit, in no set order.
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = Infinity,
                                              int layerMask = DefaultRaycastLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // The nearest hit on the segment from start to end.
    static bool Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit,
                         int layerMask = DefaultRaycastLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Sweeps a sphere along the ray; the nearest collider it would touch. Colliders
    // the sphere already overlaps at its start are not reported.
    static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                           float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Colliders touching or inside the sphere.
    static std::vector<Ref<Collider>> OverlapSphere(const Vector3& center, float radius,
                                                    int layerMask = AllLayers,
                                                    QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool CheckSphere(const Vector3& center, float radius, int layerMask = DefaultRaycastLayers,
                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
};

} // namespace engine
