/*
 * Checks the life of a particle system: how many particles bursts and rates create, when a system
 * stops and what it then does to its object, and how seeds, curves and simulation spaces shape the
 * particles. MakeSystem gives each test a system that emits nothing by itself, and the test
 * switches on just what it measures. Time passes only through TestWorld::Step, so the expected
 * counts follow from the step length times the number of steps. Long lifetimes are used where a
 * count must not be disturbed by particles dying.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/fx/ParticleSystem.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

// A quiet system: no steady emission, a fixed seed, particles that live 1 s.
Ref<ParticleSystem> MakeSystem(const std::string& name = "Fx", bool play = true) {
    auto go = GameObject::Create(name);
    auto ps = go->AddComponent<ParticleSystem>();
    ps->main.playOnAwake = play;
    // A new system may already be playing by the time playOnAwake can be set, so a caller that
    // wants it idle needs the explicit stop as well.
    if (!play) ps->Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);
    ps->emission.rateOverTime = 0.0f;
    ps->main.startLifetime = 1.0f;
    // The automatic seed has to be off for randomSeed to decide the draws; with it on, the tests
    // that compare runs would have nothing fixed to compare.
    ps->useAutoRandomSeed = false;
    ps->randomSeed = 7;
    return ps;
}

TEST(ParticleSystem, BurstsEmitTheirCount) {
    struct Case {
        const char* what;
        ParticleBurst burst;
        int expected;
    };
    // A burst is written as time, count, cycles, interval and probability. Three cycles of 4 from
    // 0.1 s at 0.2 s intervals fire at 0.1, 0.3 and 0.5 s and make 12; a probability of 0 makes
    // none.
    const Case cases[] = {
        {"one burst", {0.0f, 25.0f}, 25},
        {"a later burst", {0.5f, 12.0f}, 12},
        {"three cycles", {0.1f, 4.0f, 3, 0.2f}, 12},
        {"never drawn", {0.0f, 9.0f, 1, 0.01f, 0.0f}, 0},
        {"past the duration", {3.0f, 9.0f}, 0},
    };
    for (const Case& c : cases) {
        // A new world for each case keeps the particles of one row out of the next.
        TestWorld tw(0.05f);
        auto ps = MakeSystem();
        ps->main.duration = 2.0f;
        ps->main.loop = false;
        // Particles outlive the run, so the live count equals the number emitted.
        ps->main.startLifetime = 10.0f;
        ps->emission.bursts = {c.burst};
        // 30 steps of 0.05 s make 1.5 s, well past the burst at 0.5 s and the last of the three
        // cycles.
        tw.Step(30);
        EXPECT_EQ(ps->particleCount(), c.expected) << c.what;
    }
}

TEST(ParticleSystem, LoopingBurstRepeatsEachCycle) {
    TestWorld tw(0.05f);
    auto ps = MakeSystem();
    // The burst at time 0 belongs to each cycle, so it fires at 0 s and again at 0.5 s; the long
    // lifetime keeps the first five in the count.
    ps->main.duration = 0.5f;
    ps->main.startLifetime = 10.0f;
    ps->emission.bursts = {{0.0f, 5.0f}};
    tw.Step(1);
    EXPECT_EQ(ps->particleCount(), 5);
    tw.Step(10); // 0.55 s: one more cycle began
    EXPECT_EQ(ps->particleCount(), 10);
}

TEST(ParticleSystem, RateOverTimeAndTheParticleCap) {
    TestWorld tw(0.02f);
    auto ps = MakeSystem();
    ps->emission.rateOverTime = 50.0f;
    ps->main.startLifetime = 100.0f;
    tw.Step(50); // one second
    // The rate builds up in fractions of a particle, one per 0.02 s step here, so rounding may
    // move the total by one.
    EXPECT_NEAR(ps->particleCount(), 50, 1);
    // Another second at 50 per second would bring about 100, so the cap is what holds the count at
    // 60.
    ps->main.maxParticles = 60;
    tw.Step(50);
    EXPECT_EQ(ps->particleCount(), 60);
    ps->emission.rateOverTimeMultiplier = 0.0f;
    // The cap is raised out of the way so that only the zero multiplier can explain an unchanged
    // count.
    ps->main.maxParticles = 1000;
    tw.Step(10);
    EXPECT_EQ(ps->particleCount(), 60) << "a zero multiplier emits nothing";
}

TEST(ParticleSystem, StopActionDestroyRemovesTheObjectAfterTheLastParticle) {
    TestWorld tw(0.1f);
    auto ps = MakeSystem();
    ps->main.stopAction = ParticleSystemStopAction::Destroy;
    // Emission ends at 0.2 s while the burst lives for 1 s. At 0.5 s the system is therefore
    // stopped but alive, and at 1.3 s its particles are gone and the stop action has run.
    ps->main.duration = 0.2f;
    ps->main.loop = false;
    ps->emission.bursts = {{0.0f, 3.0f}};
    // A Ref to a destroyed object tests as false, so holding one here lets the test see the
    // destruction without keeping the object alive.
    Ref<GameObject> go = ps->gameObject();
    tw.Step(5);
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->IsAlive());
    EXPECT_TRUE(go) << "particles still live";
    tw.Step(8);
    EXPECT_FALSE(go) << "the object went with its last particle";
}

TEST(ParticleSystem, StopActionsDisableAndCallback) {
    struct Listener : Behaviour, ParticleCollisionReceiver {
        int stopped = 0;
        void OnParticleSystemStopped() override { ++stopped; }
    };
    TestWorld tw(0.1f);
    auto disable = MakeSystem("Disable");
    disable->main.stopAction = ParticleSystemStopAction::Disable;
    auto callback = MakeSystem("Callback");
    callback->main.stopAction = ParticleSystemStopAction::Callback;
    auto listener = callback->gameObject()->AddComponent<Listener>();
    for (auto& ps : {disable, callback}) {
        ps->Emit(2);
        // Stopping by hand also leads to the stop action, but only after the two particles have
        // lived out their 1 s; the 15 steps below give 1.5 s.
        ps->Stop();
    }
    tw.Step(15);
    EXPECT_FALSE(disable->gameObject()->activeSelf());
    // Several steps still run after the last particle dies, and none of them may repeat the
    // callback.
    EXPECT_EQ(listener->stopped, 1) << "told once";
}

TEST(ParticleSystem, StopKindsAndChildren) {
    TestWorld tw(0.1f);
    auto parent = MakeSystem("Parent");
    auto child = MakeSystem("Child");
    child->transform()->SetParent(parent->transform());
    // Created idle and then switched off, so that a Play on the parent is the only thing that
    // could start it.
    auto hidden = MakeSystem("Hidden", false);
    hidden->transform()->SetParent(parent->transform());
    hidden->gameObject()->SetActive(false);
    for (auto& ps : {parent, child}) {
        ps->emission.rateOverTime = 20.0f;
        // 5 s outlasts both 0.5 s runs below, so an unchanged count means that nothing was emitted
        // and nothing died.
        ps->main.startLifetime = 5.0f;
    }
    tw.Step(5);
    ASSERT_GT(child->particleCount(), 0);
    parent->Stop(); // children too; particles live on
    EXPECT_FALSE(child->isEmitting());
    int left = child->particleCount();
    tw.Step(5);
    EXPECT_EQ(child->particleCount(), left);
    EXPECT_TRUE(parent->IsAlive());
    // The false limits the stop to the parent, which leaves the child's particles for the
    // IsAlive(true) check.
    parent->Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(parent->particleCount(), 0);
    EXPECT_FALSE(parent->IsAlive(false));
    EXPECT_TRUE(parent->IsAlive(true)) << "the child still has particles";
    child->Clear();
    tw.Step();
    EXPECT_FALSE(parent->IsAlive(true));
    // Play reaches the children by default, as Stop does, but passes over the inactive one.
    parent->Play();
    EXPECT_TRUE(child->isPlaying());
    EXPECT_FALSE(hidden->isPlaying()) << "a system on an inactive object is left alone";
}

TEST(ParticleSystem, NonLoopingSystemEndsOnItsOwn) {
    TestWorld tw(0.1f);
    auto ps = MakeSystem();
    ps->main.loop = false;
    // Emission ends at 0.5 s, so it is still on after 3 steps and off after 6. The last particles,
    // born by then with 0.3 s to live, are gone before the tenth step at 1.0 s.
    ps->main.duration = 0.5f;
    ps->emission.rateOverTime = 10.0f;
    ps->main.startLifetime = 0.3f;
    tw.Step(3);
    EXPECT_TRUE(ps->isEmitting());
    tw.Step(3);
    EXPECT_FALSE(ps->isEmitting());
    tw.Step(4);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->isStopped());
}

TEST(ParticleSystem, SameSeedSameParticles) {
    // Each run has its own world, and the lambda's auto return type copies the particle list, so
    // the result stays valid after that world is gone.
    auto run = [](std::uint32_t seed) {
        TestWorld tw(1.0f / 60.0f);
        auto ps = MakeSystem();
        ps->randomSeed = static_cast<int>(seed);
        ps->main.startSpeed = MinMaxFloat(1.0f, 4.0f);
        ps->main.startSize = MinMaxFloat(0.1f, 0.5f);
        ps->main.startColor = MinMaxGradient(Color::red(), Color::blue());
        ps->main.gravityModifier = 0.5f;
        ps->shape.shapeType = ParticleSystemShapeType::Sphere;
        ps->emission.rateOverTime = 40.0f;
        ps->emission.bursts = {{0.1f, MinMaxFloat(3.0f, 9.0f)}};
        // 40 steps are about 0.67 s, which includes the burst at 0.1 s but is shorter than the 1 s
        // lifetime, so all emitted particles are compared.
        tw.Step(40);
        return ps->particles();
    };
    auto a = run(11), b = run(11), c = run(12);
    ASSERT_EQ(a.size(), b.size());
    // Two empty lists would be equal too, and the loop below would then prove nothing.
    ASSERT_FALSE(a.empty());
    for (size_t i = 0; i < a.size(); ++i) {
        // Exact equality is intended: the same seed and the same steps must repeat the same
        // arithmetic.
        EXPECT_EQ(a[i].position, b[i].position);
        EXPECT_EQ(a[i].size, b[i].size);
        EXPECT_EQ(a[i].color, b[i].color);
    }
    // The burst count is random as well, so the sizes alone may differ. Testing them first also
    // keeps c[i] in range, since the loop is entered only when the sizes match.
    bool differs = a.size() != c.size();
    for (size_t i = 0; !differs && i < a.size(); ++i)
        differs = a[i].position != c[i].position;
    EXPECT_TRUE(differs);
}

TEST(ParticleSystem, ReplayWithAFixedSeedRepeats) {
    TestWorld tw(0.05f);
    auto ps = MakeSystem();
    ps->main.startSpeed = MinMaxFloat(1.0f, 4.0f);
    ps->emission.bursts = {{0.0f, 5.0f}};
    tw.Step();
    // A copy, because the system's own list is cleared and refilled below.
    auto first = ps->particles();
    ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    tw.Step();
    // Starting again must rewind both the time, so the burst at 0 fires anew, and the random
    // draws, so its speeds repeat. One step after each start makes the two lists comparable.
    ps->Play();
    tw.Step();
    ASSERT_EQ(ps->particles().size(), first.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(ps->particles()[i].velocity, first[i].velocity);
}

TEST(ParticleSystem, ColourAndSizeOverLifetime) {
    TestWorld tw(0.1f);
    auto ps = MakeSystem();
    ps->main.startColor = Color(1, 1, 1, 1);
    ps->main.startSize = 2.0f;
    ps->colorOverLifetime.enabled = true;
    ps->colorOverLifetime.color = Gradient::Blend(Color(1, 0, 0, 1), Color(0, 0, 1, 0));
    ps->sizeOverLifetime.enabled = true;
    ps->sizeOverLifetime.size = AnimationCurve::Linear(0, 1, 1, 0);
    ps->Emit(1);
    // At 0.5 s of a 1 s life the gradient is halfway from opaque red to clear blue, giving 0.5 in
    // red, blue and alpha. The size curve is at 0.5 too, and it scales the start size: 2 × 0.5 =
    // 1.
    tw.Step(5); // half its life
    ASSERT_EQ(ps->particleCount(), 1);
    const Particle& p = ps->particles()[0];
    EXPECT_NEAR(p.color.r, 0.5f, 1e-4f);
    EXPECT_NEAR(p.color.b, 0.5f, 1e-4f);
    EXPECT_NEAR(p.color.a, 0.5f, 1e-4f);
    EXPECT_NEAR(p.size, 1.0f, 1e-4f);
}

TEST(ParticleSystem, StartColourKeepsItsMode) {
    MinMaxGradient range(Color::red(), Color::blue());
    // In two-colour mode this replaces only the upper colour, so red stays as the minimum and the
    // mode does not fall back to a single colour.
    range.SetColor(Color::green());
    EXPECT_EQ(range.mode, GradientMode::TwoColors);
    EXPECT_EQ(range.colorMin, Color::red());
    EXPECT_EQ(range.color(), Color::green());
    MinMaxGradient single(Color::red());
    single.SetColor(Color::green());
    EXPECT_EQ(single.mode, GradientMode::Color);
    RandomStream r(1);
    // A single colour ignores the random stream, so any seed gives green.
    EXPECT_EQ(single.Sample(r), Color::green());
}

TEST(ParticleSystem, LocalParticlesFollowTheEmitterWorldOnesStay) {
    TestWorld tw(0.1f);
    auto localPs = MakeSystem("Local");
    auto worldPs = MakeSystem("World");
    worldPs->main.simulationSpace = ParticleSystemSimulationSpace::World;
    for (auto& ps : {localPs, worldPs}) {
        ps->main.startSpeed = 0.0f;
        ps->shape.enabled = false;
        ps->Emit(1);
    }
    // Both particles are settled at the origin before the emitters move; only then does the 5-unit
    // shift tell the two spaces apart.
    tw.Step();
    for (auto& ps : {localPs, worldPs})
        ps->transform()->SetPosition(Vector3(5, 0, 0));
    tw.Step();
    // A local particle still holds x = 0 in its own list, so it has to be converted with the
    // emitter's present transform.
    EXPECT_NEAR(localPs->WorldPosition(localPs->particles()[0]).x, 5.0f, 1e-4f);
    EXPECT_NEAR(worldPs->WorldPosition(worldPs->particles()[0]).x, 0.0f, 1e-4f);
}

TEST(ParticleSystem, RateOverDistanceEmitsAsTheEmitterMoves) {
    TestWorld tw(0.1f);
    auto ps = MakeSystem();
    ps->main.startLifetime = 100.0f;
    ps->emission.rateOverDistance = 2.0f;
    ps->emission.rateOverDistanceMultiplier = 2.0f;
    // Runs once at the origin, so the distance is measured from there; each later step moves 1
    // unit and adds 2 × 2 = 4 particles.
    tw.Step();
    for (int i = 1; i <= 5; ++i) {
        ps->transform()->SetPosition(Vector3(static_cast<float>(i), 0, 0));
        tw.Step();
    }
    EXPECT_EQ(ps->particleCount(), 20); // 5 units × 2 × 2
}

TEST(ParticleSystem, PlaysWhenSwitchedOnAndClearsWhenOff) {
    TestWorld tw(0.1f);
    auto ps = MakeSystem();
    ps->emission.rateOverTime = 10.0f;
    EXPECT_TRUE(ps->isPlaying());
    tw.Step(5);
    EXPECT_GT(ps->particleCount(), 0);
    ps->gameObject()->SetActive(false);
    // Checked without a step in between: switching the object off clears the particles at once.
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    ps->gameObject()->SetActive(true);
    EXPECT_TRUE(ps->isPlaying()) << "plays at once on activation";
    // The flag is read at each activation, not just the first, so turning it off now keeps the
    // next one silent.
    ps->main.playOnAwake = false;
    ps->gameObject()->SetActive(false);
    ps->gameObject()->SetActive(true);
    EXPECT_FALSE(ps->isPlaying());
}

} // namespace
