/*
 * Runs the life of a particle effect. A step empties the last hits, seeds the random stream if
 * that is due, ages and moves the living particles and only then emits new ones, so a particle
 * first moves in the step after its birth. Hits gathered on the way are told to receivers next,
 * and last comes the check whether the system has run out and its stop action is due. The controls
 * change flags and lists that the following steps read, and reach child systems when asked.
 */
#include "engine/fx/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/fx/internal/ParticleSimulation.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quat.h"

namespace engine {
namespace {

// Pull along world -y for a gravityModifier of 1; a negative modifier makes particles rise.
constexpr float kGravity = 9.81f;
// Lifts a bounced particle off the surface so the next step does not hit it again at once.
constexpr float kSurfaceLift = 1e-4f;

// One query shared by all systems. It is set up on first use, so it does not depend on the order
// in which statics of other files are built.
ParticleCollisionQuery& QueryStore() {
    static ParticleCollisionQuery query = fx_detail::DefaultCollisionQuery();
    return query;
}

// Collects references first and resolves each again just before its call, so a receiver that is
// gone by then is skipped and one added meanwhile waits for the next round.
template <typename Fn> void ForEachReceiver(GameObject& go, Fn&& fn) {
    // Receivers may add or remove components while being told.
    std::vector<Ref<Component>> list;
    for (auto& c : go.allComponents())
        if (dynamic_cast<ParticleCollisionReceiver*>(c.get())) list.emplace_back(c.get());
    for (auto& r : list)
        if (Component* c = r.Get()) fn(*dynamic_cast<ParticleCollisionReceiver*>(c));
}

} // namespace

// Registered for as long as it exists, not just while enabled; the frame walk passes over disabled
// systems itself.
ParticleSystem::ParticleSystem() {
    ParticleSimulation::Get().Register(this);
}

ParticleSystem::~ParticleSystem() {
    ParticleSimulation::Get().Unregister(this);
}

// Takes effect for all systems at once. An empty query turns world collisions off, as
// UpdateParticles tests it before calling.
void ParticleSystem::SetCollisionQuery(ParticleCollisionQuery query) {
    QueryStore() = std::move(query);
}
const ParticleCollisionQuery& ParticleSystem::collisionQuery() {
    return QueryStore();
}

// Hands out references rather than pointers, because the callers may run stop actions or receivers
// that destroy systems further down the list.
std::vector<Ref<ParticleSystem>> ParticleSystem::Family(bool withChildren) const {
    if (!withChildren) return {Ref<ParticleSystem>(const_cast<ParticleSystem*>(this))};
    // Systems under switched-off objects are left alone, as they do not run.
    auto list = GetComponentsInChildren<ParticleSystem>(false);
    // The search may leave out this system when its own object is off; a call made on it must
    // still reach it.
    if (std::find(list.begin(), list.end(), this) == list.end())
        list.insert(list.begin(), Ref<ParticleSystem>(const_cast<ParticleSystem*>(this)));
    return list;
}

void ParticleSystem::OnEnable() {
    if (main.playOnAwake) Begin();
}

void ParticleSystem::OnDisable() {
    // A switched-off effect starts afresh when shown again; no stop action runs.
    particleList.clear();
    collisions.clear();
    playing = emitting = paused = false;
    stopReported = true;
}

// Has three outcomes: a system that is still emitting just resumes from pause, one living out its
// last particles starts a new cycle on the same random stream, and a stopped one also gets a new
// seed and empty remainders.
void ParticleSystem::Begin() {
    paused = false;
    if (playing && emitting) return;
    if (!playing) {
        // Seeded at the first step, so settings made right after creation count.
        needsSeed = true;
        rateRemainder = 0;
        distanceRemainder = 0;
        hasLastEmitterPosition = false;
    }
    playing = true;
    emitting = true;
    // Arms the stop action again, once for this run.
    stopReported = false;
    cycleTime = 0;
    delayLeft = -1; // drawn with the seed
    burstCyclesDone.assign(emission.bursts.size(), 0);
}

void ParticleSystem::Play(bool withChildren) {
    // A system under a switched-off object does not run; showing it starts it
    // (when it plays on awake) or a later Play does.
    for (auto& ps : Family(withChildren))
        if (ps && ps->isActiveAndEnabled()) ps->Begin();
}

// playing stays true while particles live on, until a step finds the list empty. When clearing,
// the list is emptied before the check, so the system ends within this call, stop action included.
// Lifting the pause lets the remaining particles age.
void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
    for (auto& ref : Family(withChildren)) {
        ParticleSystem* ps = ref.Get();
        if (!ps) continue;
        ps->emitting = false;
        ps->paused = false;
        if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) ps->particleList.clear();
        // With nothing left to live out, the system is stopped now.
        ps->FinishIfDone();
    }
}

void ParticleSystem::Pause(bool withChildren) {
    for (auto& ps : Family(withChildren))
        if (ps && ps->playing) ps->paused = true;
}

// Leaves the flags alone, so a system that is emitting goes on and fills up again.
void ParticleSystem::Clear(bool withChildren) {
    for (auto& ps : Family(withChildren))
        if (ps) {
            ps->particleList.clear();
            ps->collisions.clear();
        }
}

bool ParticleSystem::IsAlive(bool withChildren) const {
    for (auto& ps : Family(withChildren))
        if (ps && (ps->playing || !ps->particleList.empty())) return true;
    return false;
}

// Uses the same step as the frame loop: the time is scaled by each system's simulationSpeed,
// paused systems stay put, and receivers and stop actions run.
void ParticleSystem::Simulate(float seconds, bool withChildren) {
    for (auto& ps : Family(withChildren))
        if (ps) ps->Step(seconds);
}

int ParticleSystem::GetCollisionEvents(const GameObject& other,
                                       std::vector<ParticleCollisionEvent>& out) const {
    int n = 0;
    for (auto& e : collisions)
        if (e.other.Get() == &other) {
            out.push_back(e);
            ++n;
        }
    return n;
}

Vector3 ParticleSystem::WorldPosition(const Particle& p) const {
    return main.simulationSpace == ParticleSystemSimulationSpace::Local
               ? owner()->transformPtr()->TransformPoint(p.position)
               : p.position;
}

void ParticleSystem::SeedIfNeeded() {
    if (!needsSeed) return;
    needsSeed = false;
    // A fixed randomSeed makes a run repeatable; otherwise the seed comes from the shared stream.
    random.InitState(useAutoRandomSeed ? Random::Shared().NextUInt()
                                       : static_cast<std::uint32_t>(randomSeed));
    // Begin asks for a new delay with -1. It is sampled right after seeding, before any particle,
    // so a fixed seed fixes the delay too.
    if (delayLeft < 0) delayLeft = main.startDelay.Sample(random);
}

// Works on a stopped system as well, since a step moves whatever is in the list whether or not the
// system plays.
void ParticleSystem::Emit(int count) {
    SeedIfNeeded();
    for (int i = 0; i < count; ++i)
        EmitOne(random);
}

// The order of the random draws is part of what a fixed seed repeats: adding, removing or swapping
// one changes the particles of existing effects.
void ParticleSystem::EmitOne(RandomStream& rng) {
    // At the limit the particle is dropped, not put off, and no random number is used. A negative
    // limit counts as 0.
    if (static_cast<int>(particleList.size()) >= std::max(0, main.maxParticles)) return;
    Particle p;
    p.startLifetime = std::max(1e-4f, main.startLifetime.Sample(rng));
    // Arrival is only tested on living particles, so the lifetime is raised to just past it: with
    // a delay and duration of 0.5 each, a lifetime of 0.3 becomes 1.001.
    if (flyIn.enabled) p.startLifetime = std::max(p.startLifetime, flyIn.delay + flyIn.duration + 1e-3f);
    p.remainingLifetime = p.startLifetime;
    float speed = main.startSpeed.Sample(rng);
    p.startSize = p.size = main.startSize.Sample(rng);
    p.startColor = p.color = main.startColor.Sample(rng);

    // Positions and directions are in the emitter's space; the box shape keeps this +z direction.
    Vector3 pos(0.0f), dir(0.0f, 0.0f, 1.0f);
    if (!shape.enabled) {
        dir = rng.onUnitSphere();
    } else {
        switch (shape.shapeType) {
        case ParticleSystemShapeType::Cone: {
            // A point of the base disc; the further out, the more the direction tilts.
            Vector2 c = rng.insideUnitCircle();
            float rho = std::sqrt(c.x * c.x + c.y * c.y);
            float phi = std::atan2(c.y, c.x);
            // rho runs from 0 at the centre to 1 at the rim. With angle 25, radius 2 and c = (0.5,
            // 0) the particle starts at (1, 0, 0) and tilts 12.5 degrees, giving a direction of
            // about (0.216, 0, 0.976).
            float tilt = shape.angle * kDeg2Rad * rho;
            pos = Vector3(c.x, c.y, 0.0f) * shape.radius;
            dir = Vector3(std::cos(phi) * std::sin(tilt), std::sin(phi) * std::sin(tilt), std::cos(tilt));
            break;
        }
        case ParticleSystemShapeType::Sphere:
        case ParticleSystemShapeType::Hemisphere: {
            pos = rng.insideUnitSphere() * shape.radius;
            if (shape.shapeType == ParticleSystemShapeType::Hemisphere) pos.z = std::abs(pos.z);
            dir = Normalized(pos);
            // A point at the very centre, as with a radius of 0, has no outward direction, so one
            // is drawn.
            if (dir == Vector3(0.0f)) dir = rng.onUnitSphere();
            break;
        }
        case ParticleSystemShapeType::Box:
            pos =
                Vector3(rng.Range(-0.5f, 0.5f), rng.Range(-0.5f, 0.5f), rng.Range(-0.5f, 0.5f)) * shape.scale;
            break;
        case ParticleSystemShapeType::Mesh: {
            // The render mesh comes first; the plain vertices serve when there is none or it
            // yields nothing.
            bool found = shape.mesh && fx_detail::SampleMeshVertex(*shape.mesh, rng, pos);
            if (!found && !shape.vertices.empty()) {
                pos =
                    shape
                        .vertices[static_cast<size_t>(rng.Range(0, static_cast<int>(shape.vertices.size())))];
                found = true;
            }
            if (!found) return; // no vertices: nowhere to emit from
            dir = rng.onUnitSphere();
            break;
        }
        }
    }
    // World particles are placed once, at birth, and do not follow the emitter afterwards. Local
    // ones stay in its space and move with it.
    if (main.simulationSpace == ParticleSystemSimulationSpace::World) {
        const Transform* t = owner()->transformPtr();
        pos = t->TransformPoint(pos);
        dir = t->TransformDirection(dir);
    }
    p.position = pos;
    p.velocity = dir * speed;
    p.randomSeed = rng.NextUInt();
    particleList.push_back(p);
}

void ParticleSystem::EmitFromEmission(float from, float to, float seconds) {
    if (!emission.enabled) return;
    float rate = emission.rateOverTime.Sample(random) * emission.rateOverTimeMultiplier;
    // The fraction of a particle left over is carried on, so slow rates work at short steps: at 10
    // a second, steps of 0.04 build up 0.4, 0.8, then 1.2, which emits one and keeps 0.2. Clamping
    // the rate keeps the count from going negative.
    rateRemainder += std::max(0.0f, rate) * (to - from);
    int n = static_cast<int>(std::floor(rateRemainder));
    rateRemainder -= static_cast<float>(n);
    for (int i = 0; i < n; ++i)
        EmitOne(random);

    // The burst list may change length during play; entries added at the end start with no cycles
    // done.
    if (burstCyclesDone.size() != emission.bursts.size()) burstCyclesDone.resize(emission.bursts.size(), 0);
    for (size_t i = 0; i < emission.bursts.size(); ++i) {
        const ParticleBurst& b = emission.bursts[i];
        int& done = burstCyclesDone[i];
        // Without this floor an interval of 0 would never move the time on, and a burst that
        // repeats without limit would never leave the loop.
        float interval = std::max(1e-3f, b.repeatInterval);
        while (b.cycleCount <= 0 || done < b.cycleCount) {
            // The time follows from the cycles already done, so one step catches up on several:
            // time 1, interval 0.5 and 3 cycles fire at 1, 1.5 and 2 in a step that reaches 2.
            float at = b.time + static_cast<float>(done) * interval;
            if (at > to || at >= main.duration + 1e-6f) break;
            // Counted before the roll, so a cycle that fails its probability is used up and not
            // rolled again next step.
            ++done;
            if (b.probability < 1.0f && random.Value() > b.probability) continue;
            int count = static_cast<int>(std::lround(b.count.Sample(random)));
            for (int k = 0; k < count; ++k)
                EmitOne(random);
        }
    }
}

// Finds the plane crossed first on the way, by the fraction of the segment covered before each
// crossing.
bool ParticleSystem::CollidePlanes(Particle& p, const Vector3& fromW, const Vector3& toW,
                                   ParticleCollisionHit& hit) {
    // Any real crossing lies between 0 and 1, so 2 means none found.
    float best = 2.0f;
    for (auto& ref : collision.planes) {
        Transform* plane = ref.Get();
        if (!plane) continue;
        Vector3 n = Normalized(plane->up());
        Vector3 o = plane->position();
        float d0 = Dot(n, fromW - o), d1 = Dot(n, toW - o);
        if (d0 < 0.0f || d1 >= 0.0f) continue; // only crossing from the side it faces
        // d0 is at least 0 and d1 below 0 here, so the divisor is positive. Heights of 1 and -3
        // give 0.25, a quarter of the way.
        float f = d0 / (d0 - d1);
        if (f >= best) continue;
        best = f;
        hit.point = fromW + (toW - fromW) * f;
        hit.normal = n;
        hit.other = Ref<GameObject>(plane->owner());
        hit.collider = Ref<Component>();
    }
    return best <= 1.0f;
}

// Packs the survivors towards the front as it goes, keeping their order. Each particle is changed
// in a copy, so leaving the loop body early without writing it back removes it.
void ParticleSystem::UpdateParticles(float dt) {
    const bool local = main.simulationSpace == ParticleSystemSimulationSpace::Local;
    Transform* t = owner()->transformPtr();
    Vector3 gravity(0.0f, -kGravity * main.gravityModifier, 0.0f);
    // Local velocities need the pull in the emitter's axes, or a tilted emitter would make
    // particles fall sideways.
    if (local && main.gravityModifier != 0.0f) gravity = t->InverseTransformDirection(gravity);
    Vector3 targetPos(0.0f);
    Transform* target = flyIn.enabled ? flyIn.target.Get() : nullptr;
    // Worked out anew at each step, so flying particles follow a moving target.
    if (target) targetPos = local ? t->InverseTransformPoint(target->position()) : target->position();
    const ParticleCollisionQuery& query = QueryStore();
    auto toWorld = [&](const Vector3& v) { return local ? t->TransformPoint(v) : v; };

    size_t write = 0;
    for (size_t read = 0; read < particleList.size(); ++read) {
        Particle p = particleList[read];
        p.remainingLifetime -= dt;
        bool alive = p.remainingLifetime > 0.0f;

        if (alive && target) {
            if (!p.flying && p.age() >= flyIn.delay) {
                p.flying = true;
                p.flyStart = p.position;
            }
            if (p.flying) {
                float s = flyIn.duration > 0 ? (p.age() - flyIn.delay) / flyIn.duration : 1.0f;
                if (s >= 1.0f) {
                    // Reported whatever sendCollisionMessages says, as that setting is only read
                    // for bounces.
                    ParticleCollisionEvent e;
                    e.intersection = target->position();
                    e.velocity = local ? t->TransformDirection(p.velocity) : p.velocity;
                    e.other = Ref<GameObject>(target->owner());
                    collisions.push_back(e);
                    continue; // arrived: the particle ends here
                }
                // Eases in and out: s of 0.25 gives about 0.16, and 0.5 gives 0.5.
                float eased = s * s * (3.0f - 2.0f * s);
                p.position = p.flyStart + (targetPos - p.flyStart) * eased;
            }
        }
        if (alive && !p.flying) {
            Vector3 from = p.position;
            p.velocity += gravity * dt;
            p.position += p.velocity * dt;
            if (collision.enabled) {
                Vector3 fromW = toWorld(from), toW = toWorld(p.position);
                ParticleCollisionHit hit;
                bool hitSomething = collision.type == ParticleSystemCollisionType::Planes
                                        ? CollidePlanes(p, fromW, toW, hit)
                                        : (query && query(fromW, toW, collision.collidesWith, hit));
                if (hitSomething) {
                    Vector3 vW = local ? t->TransformDirection(p.velocity) : p.velocity;
                    Vector3 n = Normalized(hit.normal);
                    // Takes out the part of the speed going into the surface and adds back its
                    // bounced share. With normal (0, 1, 0) and bounce 0.5, (3, -4, 0) becomes (3,
                    // 2, 0); a dampen of 0.5 then halves it to (1.5, 1, 0).
                    Vector3 out = vW - (1.0f + collision.bounce) * Dot(vW, n) * n;
                    out *= (1.0f - collision.dampen);
                    // The rest of the step's path after the hit is given up.
                    Vector3 posW = hit.point + n * kSurfaceLift;
                    p.velocity = local ? t->InverseTransformDirection(out) : out;
                    p.position = local ? t->InverseTransformPoint(posW) : posW;
                    // Age is derived from the time left, so this also moves the colour and size
                    // curves on: losing 0.25 of 4 seconds at half life jumps to 0.75.
                    p.remainingLifetime -= collision.lifetimeLoss * p.startLifetime;
                    if (collision.sendCollisionMessages) {
                        ParticleCollisionEvent e;
                        e.intersection = hit.point;
                        e.normal = n;
                        e.velocity = vW;
                        e.other = hit.other;
                        e.collider = hit.collider;
                        collisions.push_back(e);
                    }
                    alive = p.remainingLifetime > 0.0f;
                }
            }
        }
        if (!alive) continue;
        float age01 = std::clamp(p.normalizedAge(), 0.0f, 1.0f);
        // Colour and size are computed from the start values, so the factors do not build up from
        // step to step.
        p.color =
            colorOverLifetime.enabled ? p.startColor * colorOverLifetime.color.Evaluate(age01) : p.startColor;
        p.size = sizeOverLifetime.enabled ? p.startSize * sizeOverLifetime.size.Evaluate(age01) : p.startSize;
        particleList[write++] = p;
    }
    particleList.resize(write);
}

void ParticleSystem::Step(float seconds) {
    if (paused) return;
    // Negative time or speed stands still rather than running backwards.
    float dt = std::max(0.0f, seconds * main.simulationSpeed);
    // Comes after the pause check, so a paused system keeps its last hits readable.
    collisions.clear();
    SeedIfNeeded();
    if (!particleList.empty()) UpdateParticles(dt);

    if (playing && emitting) {
        float run = dt;
        if (delayLeft > 0.0f) {
            // The delay uses up only its part of the step: 0.3 left in a step of 0.5 leaves 0.2
            // for emission.
            float used = std::min(delayLeft, run);
            delayLeft -= used;
            run -= used;
        }
        if (delayLeft <= 0.0f) {
            Vector3 here = owner()->transformPtr()->position();
            if (emission.enabled && hasLastEmitterPosition) {
                float rate = emission.rateOverDistance.Sample(random) * emission.rateOverDistanceMultiplier;
                distanceRemainder += Distance(here, lastEmitterPosition) * std::max(0.0f, rate);
                int n = static_cast<int>(std::floor(distanceRemainder));
                distanceRemainder -= static_cast<float>(n);
                for (int i = 0; i < n; ++i)
                    EmitOne(random);
            }
            // Recorded even with emission off, so switching it on does not emit for the distance
            // travelled meanwhile.
            lastEmitterPosition = here;
            hasLastEmitterPosition = true;

            float duration = std::max(1e-3f, main.duration);
            float from = cycleTime;
            float to = cycleTime + run;
            // A long step may run through several loops; each gets its bursts.
            for (int guard = 0; guard < 64; ++guard) {
                // With a duration of 5, a step from 4.5 to 10.5 emits for 4.5 to 5, then 0 to 5,
                // then 0 to 0.5. Time beyond 64 loops is dropped.
                if (to < duration) {
                    EmitFromEmission(from, to, run);
                    cycleTime = to;
                    break;
                }
                EmitFromEmission(from, duration, run);
                if (!main.loop) {
                    cycleTime = duration;
                    emitting = false;
                    break;
                }
                to -= duration;
                from = 0;
                cycleTime = 0;
                std::fill(burstCyclesDone.begin(), burstCyclesDone.end(), 0);
            }
        }
    }
    // Receivers come before the finish check, so particles they emit or clear count in it.
    Deliver();
    FinishIfDone();
}

// Tells both sides once per object touched, however many particles hit it: five hits on a floor
// and two on a wall make two calls to each receiver here and one to each on the floor and the
// wall. The hits themselves are read through GetCollisionEvents.
void ParticleSystem::Deliver() {
    if (collisions.empty()) return;
    std::vector<Ref<GameObject>> others;
    for (auto& e : collisions)
        if (e.other && std::find(others.begin(), others.end(), e.other) == others.end())
            others.push_back(e.other);
    Ref<GameObject> self(owner());
    // Walks its own list, as receivers may clear or refill the collisions, and resolves both
    // objects again before each call because a receiver may destroy either.
    for (auto& ref : others) {
        GameObject* other = ref.Get();
        GameObject* me = self.Get();
        if (!other || !me) continue;
        if (me->activeInHierarchy())
            ForEachReceiver(*me, [&](ParticleCollisionReceiver& r) {
                if (GameObject* o = ref.Get()) r.OnParticleCollision(*o);
            });
        if (other->activeInHierarchy())
            ForEachReceiver(*other, [&](ParticleCollisionReceiver& r) {
                if (GameObject* m = self.Get()) r.OnParticleCollision(*m);
            });
    }
}

void ParticleSystem::FinishIfDone() {
    if (!playing || emitting || !particleList.empty()) return;
    // The flags change before the action runs, so a callback that calls Stop does not report
    // twice, and one that calls Play starts a new run that stays.
    playing = false;
    if (stopReported) return;
    stopReported = true;
    GameObject* go = owner();
    // Disable and Destroy act on the whole owning object, not just on this component.
    switch (main.stopAction) {
    case ParticleSystemStopAction::None:
        break;
    case ParticleSystemStopAction::Disable:
        go->SetActive(false);
        break;
    case ParticleSystemStopAction::Destroy:
        Destroy(go);
        break;
    case ParticleSystemStopAction::Callback:
        ForEachReceiver(*go, [](ParticleCollisionReceiver& r) { r.OnParticleSystemStopped(); });
        break;
    }
}

} // namespace engine
