#pragma once
// One chunk of the mortar's ingredient. The ingredient is a tree of chunks: a
// chunk the pestle hits while the player crushes breaks, hiding itself and
// waking its child chunks in its place with its motion. At the end the loose
// chunks ride along with the mortar, are released over the cauldron, float
// and are handed to the stirring step; the first to reach the liquid starts
// the splash that follows them all.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/physics/ContactReceiver.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/Rigidbody.h"

class MortarIngredient;
class WaterBouancy;

class MortarBreakable : public engine::Behaviour, public engine::ContactReceiver {
public:
    // The loose chunks of the crushing under way.
    inline static std::vector<engine::Ref<MortarBreakable>> awakeBreakables;
    // The splash of the current mortar minigame has been made.
    inline static bool hasPlayedPfx = false;

    engine::Ref<MortarIngredient> mortar;
    std::vector<engine::Ref<MortarBreakable>> children;
    engine::Ref<engine::Rigidbody> rb;
    bool didBreak = false;
    int hitsToBreak = 1;
    engine::Ref<WaterBouancy> waterBouancy;
    std::shared_ptr<engine::PhysicMaterial> physicMaterial;

    void Init();
    static void ClearAwakables();
    void WakeUp(const engine::Vector3& velocity, const engine::Vector3& angularVelocity);
    void WakeUpChildren();
    void OnCollisionEnter(const engine::Collision& collision) override;
    static void ToggleAwakeBreakablesLock(bool lockBreakables);
    void ToggleLocked(bool lockBreakables);
    void OnHitWater();
};
