#pragma once
// The simplest minigame: the player carries the ingredient over the cauldron
// and lets go. Released where it shows over the pot's mouth it falls in, floats, spins
// and drifts to the middle, and counts as added; released elsewhere it snaps
// back into its tray slot and may be taken again.
#include <vector>

#include "engine/core/Transform.h"
#include "engine/math/MathTypes.h"
#include "level/IngredientBase.h"

class WaterBouancy;

class DropIngredient : public IngredientBase {
public:
    // Without a cauldron, a release closer than this to the liquid's centre (horizontally) drops it in.
    static constexpr float kDropRadius = 5;
    // Where a carried ingredient may go on the table.
    static constexpr float kMinX = -4, kMaxX = 4, kMinZ = -7, kMaxZ = 4.5f;

    engine::Vector3 startPos{0.0f};
    engine::Vector3 lastInputPos{0.0f};
    engine::Vector3 wantedPosition{0.0f};
    engine::Ref<engine::Transform> grapParent;
    engine::Ref<WaterBouancy> bouancy;

    void VisitFields(engine::FieldVisitor& v) override;
    bool showProgressBar() const override { return false; }
    void Awake() override;
    void Start() override;
    void Update() override;

    void StartedIngredient() override;
    void GrabIngredient(std::function<void()> onRelease, std::function<void()> onComplete) override;

    bool isPickedUp() const { return pickedUp; }
    // Whether a release now drops it in: the carried ingredient, as drawn, or the finger shows over the
    // cauldron's open mouth, or the ingredient hangs straight over it.
    bool ShowsOverTheMouth() const;

protected:
    bool pickedUp = false;

private:
    void DropIn();
    void SnapBack();
    // Where the finger holds the carried ingredient this frame; false when its ray gives no such point.
    bool HeldUnderFinger(engine::Vector3& at) const;
    // The pull towards the liquid's centre for one body.
    static void Pull(engine::Rigidbody& body, const engine::Vector3& offset);
};
