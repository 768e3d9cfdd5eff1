#pragma once
// The tray of one ingredient group: a row of slots on the table holding the
// group's ingredients (unlocked first), each dressed with world-space badges.
// The player scrolls the row with a sideways swipe, unlocks ingredients with
// crystals or a video, and takes one by a tap or an upward drag; the tray hands
// it to its minigame and, when that ends, to the level.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/math/MathTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Canvas.h"
#include "level/IngredientBase.h"
#include "level/LevelAssets.h"

class GroupedIngredients : public engine::Behaviour {
public:
    // What a press turned out to be when it ended or decided itself.
    enum class Gesture { Undecided, Swipe, Drag };

    // The ingredient whose minigame runs.
    inline static engine::Ref<IngredientBase> grabbedIngredient;

    engine::Ref<engine::Rigidbody> rb;
    // The slots, children of the tray, in row order; extended when a group has more ingredients.
    std::vector<engine::Ref<engine::Transform>> ingredientPositions;
    LevelAssets::IngredientGroup ingredientGroup;
    std::vector<engine::Ref<IngredientBase>> ingredients;
    engine::Vector3 tablePosition{0.0f};
    bool hasBeenStarted = false;
    engine::Ref<IngredientBase> touchedIngredient;
    bool checkForSwipe = false;
    bool isSwiping = false;
    engine::Vector3 startInputPos{0.0f};
    engine::Vector3 lastInputPos{0.0f};
    engine::Vector3 wantedPosition{0.0f};

    void VisitFields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void FixedUpdate() override;

    void Setup(const LevelAssets::IngredientGroup& group, int pageIdx);
    void SetupBrewlingMerge(int tier);
    // Makes the tray live: the group's analytics once, fresh badges, input.
    void StartGroup();
    void GrabIngredient(IngredientBase& ingredient);
    void UnlockIngredient(IngredientBase& ingr);

    // Unlocked as the tray counts it: never unlockable, or named in the saved list.
    static bool IsUnlocked(const IngredientBase& ingredient);
    // The player could take it now: not used yet, its rig can play, and it is free, or to be bought
    // with the crystals held, or unlocked by a video.
    static bool IsTakeable(const IngredientBase& ingredient);
    // Some ingredient on this tray is takeable.
    bool HasTakeable() const;
    // How far a swipe may scroll the row to the left of the table position.
    float ScrollSpan() const;
    // The press so far, measured in screen heights from where it began.
    static Gesture Classify(const engine::Vector2& moved);

    // The registered class of the ingredient's behaviour ("DropIngredient", ...).
    static std::string KindOf(const IngredientBase& ingredient);

private:
    // Adds slots in line until there are count, each with a copy of the last slot's own pieces (its
    // compartment of board); false when the template has too few to extend.
    bool ExtendSlots(size_t count);
    engine::Transform* SlotFor(size_t i) const;
    void BuildBadges(IngredientBase& ingredient);
    // The badges say what can be taken: they show only while the tray is live.
    void ShowBadges(bool shown);
    // Every shown part of the badge lies on the screen, through the main camera.
    static bool WhollyOnScreen(const engine::Canvas& badge);
    void PlaceBadge(engine::GameObject& badge, IngredientBase& ingredient) const;
    void OnRelease();
    // The tray's ingredient a press at this screen point takes, if any.
    engine::Ref<IngredientBase> TouchedAt(const engine::Vector3& pointer) const;
    // A locked ingredient is never taken: it may only be bought or unlocked by video.
    void TakeOrUnlock(IngredientBase& ingredient);
};
