#pragma once
#include <cstdint>

namespace engine {

// Game time as the frame loop advances it. Inside a physics step, time and
// deltaTime read the physics-step values, as the physics hooks expect.
class Time {
public:
    static float time();
    static double timeAsDouble();
    static float deltaTime();
    static float unscaledTime();
    static float unscaledDeltaTime();
    static float fixedTime();
    static float fixedUnscaledTime();
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float step);
    static float timeScale();
    static void SetTimeScale(float scale);
    static float maximumDeltaTime();
    static std::uint64_t frameCount();
    static std::uint64_t physicsStepCount();
    static bool inFixedTimeStep();
    // Real seconds since start-up; not affected by the time scale or by pauses of the loop.
    static double realtimeSinceStartup();
};

} // namespace engine
