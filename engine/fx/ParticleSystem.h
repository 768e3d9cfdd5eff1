#pragma once
// A particle effect: emits particles from a shape, moves them under speed and
// gravity, colours and sizes them over their life, bounces them off planes or
// colliders and reports the hits. Simulated in the animation phase of the
// frame, repeatably: a fixed seed and fixed steps give the same particles.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/fx/MinMax.h"
#include "engine/fx/ParticleCollision.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Random.h"

namespace engine {

class Material;
class Mesh;

enum class ParticleSystemSimulationSpace { Local, World };
enum class ParticleSystemStopAction { None, Disable, Destroy, Callback };
enum class ParticleSystemStopBehavior { StopEmitting, StopEmittingAndClear };
enum class ParticleSystemShapeType { Cone, Sphere, Hemisphere, Box, Mesh };
enum class ParticleSystemCollisionType { Planes, World };

struct Particle {
    Vector3 position{0.0f}; // in the simulation space
    Vector3 velocity{0.0f}; // in the simulation space, units per second
    float startLifetime = 1;
    float remainingLifetime = 1;
    float startSize = 1;
    float size = 1;
    Color startColor = Color::white();
    Color color = Color::white();
    std::uint32_t randomSeed = 0;
    // Fly-in bookkeeping.
    bool flying = false;
    Vector3 flyStart{0.0f};

    float age() const { return startLifetime - remainingLifetime; }
    float normalizedAge() const { return startLifetime > 0 ? age() / startLifetime : 1.0f; }
};

struct ParticleBurst {
    float time = 0;
    MinMaxFloat count{30.0f};
    int cycleCount = 1; // 0 repeats for the whole duration
    float repeatInterval = 0.01f;
    float probability = 1;
    void VisitFields(FieldVisitor& v);
};

class ParticleSystem : public Behaviour {
public:
    struct MainModule {
        float duration = 5;
        bool loop = true;
        bool playOnAwake = true; // plays whenever the object is switched on
        MinMaxFloat startDelay{0.0f};
        MinMaxFloat startLifetime{5.0f};
        MinMaxFloat startSpeed{5.0f};
        MinMaxFloat startSize{1.0f};
        MinMaxGradient startColor{Color::white()};
        float gravityModifier = 0;
        ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
        float simulationSpeed = 1;
        bool useUnscaledTime = false;
        int maxParticles = 1000;
        ParticleSystemStopAction stopAction = ParticleSystemStopAction::None;
        void VisitFields(FieldVisitor& v);
    };
    struct EmissionModule {
        bool enabled = true;
        MinMaxFloat rateOverTime{10.0f};
        float rateOverTimeMultiplier = 1;
        MinMaxFloat rateOverDistance{0.0f};
        float rateOverDistanceMultiplier = 1;
        std::vector<ParticleBurst> bursts;
        void VisitFields(FieldVisitor& v);
    };
    struct ShapeModule {
        bool enabled = true;
        ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
        float angle = 25;    // cone half-angle, degrees
        float radius = 1;    // cone base, sphere and hemisphere
        Vector3 scale{1.0f}; // box size
        // Mesh shape: particles start at the mesh's vertices (read as they are at
        // emission, so a mesh that moves its vertices moves the emitters).
        std::shared_ptr<engine::Mesh> mesh;
        // Mesh shape without a render mesh: plain vertex positions.
        std::vector<Vector3> vertices;
        void VisitFields(FieldVisitor& v);
    };
    struct ColorOverLifetimeModule {
        bool enabled = false;
        Gradient color;
        void VisitFields(FieldVisitor& v);
    };
    struct SizeOverLifetimeModule {
        bool enabled = false;
        AnimationCurve size = AnimationCurve::Linear(0, 1, 1, 1);
        void VisitFields(FieldVisitor& v);
    };
    struct CollisionModule {
        bool enabled = false;
        ParticleSystemCollisionType type = ParticleSystemCollisionType::Planes;
        // Planes: each transform is a plane through its position facing its up
        // axis; particles crossing it from above bounce.
        std::vector<Ref<Transform>> planes;
        int collidesWith = ~0;  // layer mask, for world collisions
        float bounce = 1;       // share of the speed into the surface kept on the way out
        float dampen = 0;       // share of the whole speed lost at each hit
        float lifetimeLoss = 0; // share of the start lifetime lost at each hit; 1 kills
        bool sendCollisionMessages = false;
        void VisitFields(FieldVisitor& v);
    };
    // Particles that, after a delay, fly to a target and report their arrival
    // there as a collision (crystals flying into a counter).
    struct FlyInModule {
        bool enabled = false;
        Ref<Transform> target;
        float delay = 0.5f;    // seconds of free flight first
        float duration = 0.5f; // seconds from leaving to arriving
        void VisitFields(FieldVisitor& v);
    };
    struct RendererModule {
        std::shared_ptr<engine::Material> material; // the billboard material; a default one when empty
        int sortingOrder = 0;
        void VisitFields(FieldVisitor& v);
    };

    ParticleSystem();
    ~ParticleSystem() override;

    MainModule main;
    EmissionModule emission;
    ShapeModule shape;
    ColorOverLifetimeModule colorOverLifetime;
    SizeOverLifetimeModule sizeOverLifetime;
    CollisionModule collision;
    FlyInModule flyIn;
    RendererModule renderer;
    // Particles live in canvas units and are drawn by the canvas (through
    // particles()), not by the cameras as billboards.
    bool canvasSpace = false;

    // Fixed seed: every Play from a stop starts the same sequence.
    bool useAutoRandomSeed = true;
    int randomSeed = 0; // taken as its 32 bits

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true,
              ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    void Pause(bool withChildren = true);
    void Clear(bool withChildren = true);
    // Emits now, whether playing or not.
    void Emit(int count);
    // Advances the system (and with it its children) by `seconds` now.
    void Simulate(float seconds, bool withChildren = true);

    bool isPlaying() const { return playing && !paused; }
    bool isPaused() const { return paused; }
    bool isStopped() const { return !playing && particleList.empty(); }
    bool isEmitting() const { return playing && emitting; }
    // Playing or with particles left; withChildren looks at the systems below too.
    bool IsAlive(bool withChildren = true) const;
    int particleCount() const { return static_cast<int>(particleList.size()); }
    const std::vector<Particle>& particles() const { return particleList; }
    // Seconds into the current cycle of the duration.
    float time() const { return cycleTime; }

    // The hits of the last step with that object, appended to out; their count.
    int GetCollisionEvents(const GameObject& other, std::vector<ParticleCollisionEvent>& out) const;
    const std::vector<ParticleCollisionEvent>& lastCollisions() const { return collisions; }

    // World position of a particle.
    Vector3 WorldPosition(const Particle& p) const;

    // The query world collisions use; the physics module's raycasts by default.
    static void SetCollisionQuery(ParticleCollisionQuery query);
    static const ParticleCollisionQuery& collisionQuery();

    void OnEnable() override;
    void OnDisable() override;
    // Saved: every module (the renderer's material by name), the canvas flag and the seed.
    void VisitFields(FieldVisitor& visitor) override;

    // One step of this system alone; the frame loop calls it through the
    // particle simulation. Tells receivers about hits and runs the stop action.
    void Step(float seconds);

private:
    void Begin();
    void EmitOne(RandomStream& random);
    void EmitFromEmission(float previousTime, float nowTime, float seconds);
    void UpdateParticles(float seconds);
    bool CollidePlanes(Particle& p, const Vector3& fromWorld, const Vector3& toWorld,
                       ParticleCollisionHit& hit);
    void SeedIfNeeded();
    void Deliver();
    void FinishIfDone();
    std::vector<Ref<ParticleSystem>> Family(bool withChildren) const;

    std::vector<Particle> particleList;
    std::vector<ParticleCollisionEvent> collisions;
    RandomStream random;
    bool playing = false;
    bool emitting = false;
    bool paused = false;
    bool stopReported = true;
    bool needsSeed = true;
    float cycleTime = 0; // seconds into the current loop
    float delayLeft = 0;
    float rateRemainder = 0;
    float distanceRemainder = 0;
    Vector3 lastEmitterPosition{0.0f};
    bool hasLastEmitterPosition = false;
    std::vector<int> burstCyclesDone;
};

} // namespace engine
