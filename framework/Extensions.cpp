/*
 * Holds helpers for transforms, particle systems and text. The child helpers build on Walk, which
 * gathers Refs into a list before anything is done with them; the particle helpers share
 * ActiveSystems in the same way. Neither list is kept between calls.
 */
#include "framework/Extensions.h"

#include <algorithm>
#include <cctype>

#include "engine/core/GameObject.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quat.h"

void TransformExtensions::ResetLocal(engine::Transform& t, const engine::Vector3& pos) {
    t.SetLocalPosition(pos);
    // The quaternion takes w first, so this is no rotation.
    t.SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
    t.SetLocalScale(engine::Vector3(1));
}

void TransformExtensions::ResetWorld(engine::Transform& t) {
    t.SetPosition(engine::Vector3(0));
    t.SetRotation(engine::Quaternion(1, 0, 0, 0));
    t.SetLocalScale(engine::Vector3(1));
    // With the local scale at 1, lossyScale reads the parents' share alone; parents scaled by 2
    // lead to a local scale of 0.5. No parent axis may be zero, as each is a divisor.
    const engine::Vector3 world = t.lossyScale();
    t.SetLocalScale(engine::Vector3(1 / world.x, 1 / world.y, 1 / world.z));
}

namespace {
void Walk(engine::Transform& t, bool recursive, std::vector<engine::Ref<engine::Transform>>& out) {
    // Children A and B with A1 and B1 below them come out as A, B, A1, B1.
    for (int i = 0; i < t.childCount(); ++i) out.emplace_back(t.GetChildPtr(i));
    if (!recursive) return;
    for (int i = 0; i < t.childCount(); ++i) Walk(*t.GetChildPtr(i), true, out);
}
} // namespace

std::vector<engine::Ref<engine::Transform>> TransformExtensions::GetAllChildren(engine::Transform& t, bool recursive) {
    std::vector<engine::Ref<engine::Transform>> out;
    Walk(t, recursive, out);
    return out;
}

std::vector<engine::Ref<engine::Transform>> TransformExtensions::GetChildrenWithTag(engine::Transform& t,
                                                                                   const std::string& tag) {
    std::vector<engine::Ref<engine::Transform>> out;
    // Searches every depth below t; t itself is not tested.
    for (auto& c : GetAllChildren(t, true))
        if (c && c->owner()->tag() == tag) out.push_back(c);
    return out;
}

void TransformExtensions::ActionOnChildren(engine::Transform& t, const std::function<void(engine::Transform&)>& action,
                                           bool recursive) {
    // The list is taken first, so an action that reparents children cannot derail the walk.
    for (auto& c : GetAllChildren(t, recursive))
        if (c) action(*c);
}

void TransformExtensions::Lerp(engine::Transform& t, const engine::Transform& fromTr, const engine::Transform& toTr,
                               float time, bool scale) {
    // Holds position and scale to the two ends: a time of 1.5 gives the position of toTr.
    const float k = engine::Clamp01(time);
    t.SetPosition(fromTr.position() + (toTr.position() - fromTr.position()) * k);
    t.SetRotation(engine::QuatLerp(fromTr.rotation(), toTr.rotation(), time));
    // Scale is blended as local scale, unlike the world position above, so differing parents
    // affect the size seen.
    if (scale) t.SetLocalScale(fromTr.localScale() + (toTr.localScale() - fromTr.localScale()) * k);
}

namespace {
std::vector<engine::Ref<engine::ParticleSystem>> ActiveSystems(engine::ParticleSystem& ps) {
    return ps.gameObject()->GetComponentsInChildren<engine::ParticleSystem>(false);
}
} // namespace

void ParticleSystemExstensions::StopEmissionAllParticles(engine::ParticleSystem& ps) {
    for (auto& p : ActiveSystems(ps)) p->emission.enabled = false;
}

void ParticleSystemExstensions::StopAllParticles(engine::ParticleSystem& ps) {
    for (auto& p : ActiveSystems(ps)) p->Stop(false);
}

void ParticleSystemExstensions::PlayAllParticles(engine::ParticleSystem& ps) {
    for (auto& p : ActiveSystems(ps)) {
        // Emission may still be off from StopEmissionAllParticles, so it is switched on before
        // playing.
        p->emission.enabled = true;
        p->Play(false);
    }
}

bool StringExtensions::EqualsIgnoreCase(const std::string& a, const std::string& b) {
    // The sizes are compared first because std::equal reads as many characters of b as a has.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}
