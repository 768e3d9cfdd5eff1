#pragma once
// A liquid ingredient poured into the cauldron: it follows the finger at the
// drop height, and once it has entered the pour area over the cauldron it stays
// within that area's disc, tilts while the finger is held and streams
// particles. PourPs on the stream counts the hits on the liquid; after the last
// one the bottle goes back to where it was grabbed and counts as added.
#include <functional>
#include <string>
#include <vector>

#include "engine/fx/ParticleSystem.h"
#include "engine/math/MathTypes.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/ContactReceiver.h"
#include "engine/physics/SphereCollider.h"
#include "level/IngredientBase.h"
#include "minigames/MinigameSupport.h"

class PourPs;

class PourIngredient : public IngredientBase, public engine::ContactReceiver {
public:
    // How far the wanted position may go from the table's centre line.
    static constexpr float kMinX = -2.5f, kMaxX = 2.5f, kMinZ = -7.0f, kMaxZ = 3.0f;
    // The finger's point is taken this far ahead along the world forward axis.
    static constexpr float kForwardShift = 2.5f;
    // Tilt per second, in full tilts: the stream starts after 0.2 s.
    static constexpr float kTiltSpeed = 5.0f;
    static constexpr float kFullTiltDegrees = 135.0f;
    // Hits on the liquid that make a full pour.
    static constexpr int kHitsToEmpty = 75;
    static constexpr float kStreamRate = 45.0f;

    bool isPressing = false;
    engine::Vector3 lastPress{0.0f};
    int particlesToAdd = 100;
    float totalVolume = 1;
    // Effects that always point straight up, however the bottle tilts.
    std::vector<engine::Ref<engine::ParticleSystem>> pointUpPs;
    float volumePrParticle = 0;
    int addedParticles = 0;
    engine::Ref<PourPs> pourPs;
    engine::Vector3 wantedPos{0.0f};
    engine::Ref<engine::ParticleSystem> pourPfx;
    // 0 upright, 1 fully tilted.
    float rotate = 0;
    // Set on entering the pour area, never cleared.
    bool canPour = false;
    bool donePouring = false;
    engine::Vector3 grabPosition{0.0f};
    float pouringHeight = 0;
    bool isOffsetUp = false;
    engine::Ref<engine::CapsuleCollider> pourArea;
    engine::Ref<engine::SphereCollider> col;

    void VisitFields(engine::FieldVisitor& v) override;
    void Awake() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnTriggerEnter(engine::Collider& other) override;

    void StartedIngredient() override;
    void GrabIngredient(std::function<void()> onRelease, std::function<void()> onComplete) override;
    bool showProgressBar() const override { return true; }

    // PourPs counted the last hit.
    void IsDonePouring();
    // The older counter by particle budget: a share per particle until the budget is spent.
    float GetVolumeToAdd();
    void Pour();
    void StopPour();
    void OffsetChildObjects();
    void ResetChildObjects();

    // What the template lacks for the minigame to play ("" when nothing): a
    // body, a sphere collider, a pour stream with its hit counter.
    static std::string RigProblem(const engine::GameObject& root);
    std::string RigProblem() const override { return RigProblem(*gameObject()); }

private:
    void SetEmission(bool on);
    bool PointerOnGround(engine::Vector3& hit) const;
    float DropHeight() const;
    // A broken rig is said once, and the minigame then waits.
    RigCheck rig;
    bool saidNoCapsule = false;
    engine::RoutineHandle childMove;
};
