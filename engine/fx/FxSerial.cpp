// Particle systems as templates carry them: every module's designer values,
// saved in declaration order, and the component registered by class name.
#include "engine/fx/ParticleSystem.h"
#include "engine/fx/FxTypesRegistry.h"
#include "engine/render/Material.h"
#include "engine/serial/TypeRegistry.h"

namespace engine {

// The quoted names reach the visitor apart from the C++ members, so renaming a member leaves the
// name it receives unchanged.
void GradientColorKey::VisitFields(FieldVisitor& v) {
    v("color", color);
    v("time", time);
}
void GradientAlphaKey::VisitFields(FieldVisitor& v) {
    v("alpha", alpha);
    v("time", time);
}
// Hands over the key lists directly, not through SetKeys, so nothing sorts keys that are read
// back. Keys read as time 1 then time 0 would make Evaluate(0.5) return the first key unblended,
// since 0.5 is already at or before its time.
void Gradient::VisitFields(FieldVisitor& v) {
    v("colorKeys", colorKeysSorted);
    v("alphaKeys", alphaKeysSorted);
}
// Both ends are visited in either mode. In Constant mode Sample reads constantMax alone, so data
// that sets only constantMin has no effect on it.
void MinMaxFloat::VisitFields(FieldVisitor& v) {
    v("mode", mode);
    v("constantMin", constantMin);
    v("constantMax", constantMax);
}
// The mode decides which values Sample uses, yet all are visited, so colours or keys the current
// mode ignores are still carried.
void MinMaxGradient::VisitFields(FieldVisitor& v) {
    v("mode", mode);
    v("colorMin", colorMin);
    v("colorMax", colorMax);
    v("gradient", gradient);
}
void ParticleBurst::VisitFields(FieldVisitor& v) {
    v("time", time);
    v("count", count);
    v("cycleCount", cycleCount);
    v("repeatInterval", repeatInterval);
    v("probability", probability);
}
void ParticleSystem::MainModule::VisitFields(FieldVisitor& v) {
    v("duration", duration);
    v("loop", loop);
    v("playOnAwake", playOnAwake);
    v("startDelay", startDelay);
    v("startLifetime", startLifetime);
    v("startSpeed", startSpeed);
    v("startSize", startSize);
    v("startColor", startColor);
    v("gravityModifier", gravityModifier);
    v("simulationSpace", simulationSpace);
    v("simulationSpeed", simulationSpeed);
    v("useUnscaledTime", useUnscaledTime);
    v("maxParticles", maxParticles);
    v("stopAction", stopAction);
}
// Nothing here depends on enabled: a module that is switched off still passes its values on. Rates
// and their multipliers go separately, not as products.
void ParticleSystem::EmissionModule::VisitFields(FieldVisitor& v) {
    v("enabled", enabled);
    v("rateOverTime", rateOverTime);
    v("rateOverTimeMultiplier", rateOverTimeMultiplier);
    v("rateOverDistance", rateOverDistance);
    v("rateOverDistanceMultiplier", rateOverDistanceMultiplier);
    v("bursts", bursts);
}
void ParticleSystem::ShapeModule::VisitFields(FieldVisitor& v) {
    v("enabled", enabled);
    v("shapeType", shapeType);
    v("angle", angle);
    v("radius", radius);
    v("scale", scale);
    v("vertices", vertices);
}
void ParticleSystem::ColorOverLifetimeModule::VisitFields(FieldVisitor& v) {
    v("enabled", enabled);
    v("color", color);
}
void ParticleSystem::SizeOverLifetimeModule::VisitFields(FieldVisitor& v) {
    v("enabled", enabled);
    v("size", size);
}
void ParticleSystem::CollisionModule::VisitFields(FieldVisitor& v) {
    v("enabled", enabled);
    v("type", type);
    v("planes", planes);
    v("collidesWith", collidesWith);
    v("bounce", bounce);
    v("dampen", dampen);
    v("lifetimeLoss", lifetimeLoss);
    v("sendCollisionMessages", sendCollisionMessages);
}
void ParticleSystem::FlyInModule::VisitFields(FieldVisitor& v) {
    v("enabled", enabled);
    v("target", target);
    v("delay", delay);
    v("duration", duration);
}
void ParticleSystem::RendererModule::VisitFields(FieldVisitor& v) {
    v("material", material);
    v("sortingOrder", sortingOrder);
}

// Each module goes to the visitor as one named value and lists its own fields above, so a new
// field belongs in its module's list and only a new module or top-level value belongs here.
// FxNoSerial.cpp defines this same member with an empty body, so a program can link only one of
// the two files.
void ParticleSystem::VisitFields(FieldVisitor& v) {
    v("main", main);
    v("emission", emission);
    v("shape", shape);
    v("colorOverLifetime", colorOverLifetime);
    v("sizeOverLifetime", sizeOverLifetime);
    v("collision", collision);
    v("flyIn", flyIn);
    v("renderer", renderer);
    v("canvasSpace", canvasSpace);
    v("useAutoRandomSeed", useAutoRandomSeed);
    v("randomSeed", randomSeed);
}

// Registration happens only when this is called, not at static initialisation, so call it before
// anything looks the component up by name.
void RegisterFxTypes() {
    TypeRegistry::RegisterComponent<ParticleSystem>("ParticleSystem");
}

} // namespace engine
