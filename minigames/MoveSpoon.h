#pragma once
// The stirring step on the player's wand, and the cauldron contents registry.
// The level moves the wand into the cauldron and calls StartStir; dragging a
// finger across the liquid fills the progress, which blends the liquid towards
// its new colour and shrinks what fell in. At full progress the fallen objects
// and spent effects are destroyed, the level's continuation runs and the wand
// leaves.
//
// The registry: the minigames append what fell into the liquid to
// objectsInCauldron (shrunk while stirring, destroyed at the end) and their
// spent effects to toDelete (destroyed at the end). Only the stir empties them.
#include <functional>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/math/MathTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"

class SetPSColors;
class UI_Ingame;

class MoveSpoon : public engine::Behaviour {
public:
    inline static std::vector<engine::Ref<engine::GameObject>> objectsInCauldron;
    inline static std::vector<engine::Ref<engine::GameObject>> toDelete;
    // Local scale of each entry of _objectsInCauldron when the stir began, same order.
    inline static std::vector<engine::Vector3> startScales;

    // Finger travel on the liquid, in world units, that completes one stir.
    static constexpr float kStirDistance = 65;

    int stirCountStarted = 0;
    std::vector<engine::Ref<engine::GameObject>> _objectsInCauldron;
    float maxRadius = 3;
    engine::Ref<engine::ParticleSystem> clearPs;
    std::vector<engine::Ref<engine::ParticleSystem>> allPs;
    engine::Ref<engine::Rigidbody> rb;
    bool isPressing = false;
    engine::Ref<engine::Transform> wandPivot;
    engine::Vector3 lastPress{0.0f};
    engine::Ref<engine::Camera> cam;
    // The liquid surface; its world height is the plane the finger drags on.
    engine::Ref<engine::Transform> liquidTransform;
    engine::Vector3 wantedPos{0.0f};
    float progress = 0;
    std::function<void()> onComplete;
    engine::Vector3 startPos{0.0f};
    engine::Ref<SetPSColors> setPSColors;
    engine::Ref<engine::GameObject> wand;
    engine::Ref<UI_Ingame> ingame;

    void VisitFields(engine::FieldVisitor& v) override;
    void Awake() override;
    void FixedUpdate() override;

    void StartStir(std::function<void()> onComplete);
    void FinishStir();
    void ToggleAllPsEmission(bool on);
    void ClearPs();
    void SetObjectInCauldronScale(float t);
    void DoObjInCauldron(const engine::Ref<engine::GameObject>& g);

    // Empties both registry lists without touching their objects (a level that is thrown away).
    static void ClearRegistry();

private:
    // The pointer's ray on the liquid's plane.
    bool PointerOnLiquid(engine::Vector3& hit) const;
    void DisposeAll(std::vector<engine::Ref<engine::GameObject>>& list);
};
