/*
 * Gives read access to the world's shared clock values, mostly narrowed from the stored fields to
 * float. time, timeAsDouble and deltaTime pick the fixed-step fields while inFixedStep is set; the
 * other readers return the same field in either phase. The setters write to the same shared record
 * after checking their input.
 */
#include "engine/core/Time.h"

#include "engine/core/internal/WorldInternals.h"

namespace engine {
namespace {
const auto& T() { return WorldInternals::time(); }
} // namespace

float Time::time() { return static_cast<float>(T().inFixedStep ? T().fixedTime : T().time); }
double Time::timeAsDouble() { return T().inFixedStep ? T().fixedTime : T().time; }
float Time::deltaTime() { return static_cast<float>(T().inFixedStep ? T().fixedDeltaTime : T().deltaTime); }
float Time::unscaledTime() { return static_cast<float>(T().unscaledTime); }
float Time::unscaledDeltaTime() { return static_cast<float>(T().unscaledDeltaTime); }
float Time::fixedTime() { return static_cast<float>(T().fixedTime); }
float Time::fixedUnscaledTime() { return static_cast<float>(T().fixedUnscaledTime); }
float Time::fixedDeltaTime() { return static_cast<float>(T().fixedDeltaTime); }
void Time::SetFixedDeltaTime(float step) {
    // Zero and negative steps are ignored and the previous step stays.
    if (step > 0) WorldInternals::time().fixedDeltaTime = step;
}
float Time::timeScale() { return static_cast<float>(T().timeScale); }
// A negative scale is stored as 0, so -2 stops scaled time rather than reversing it.
void Time::SetTimeScale(float scale) { WorldInternals::time().timeScale = scale < 0 ? 0 : scale; }
float Time::maximumDeltaTime() { return static_cast<float>(T().maximumDeltaTime); }
std::uint64_t Time::frameCount() { return T().frameCount; }
std::uint64_t Time::physicsStepCount() { return T().stepCount; }
bool Time::inFixedTimeStep() { return T().inFixedStep; }
double Time::realtimeSinceStartup() { return T().realtime; }

} // namespace engine
