#pragma once
// What every ingredient of the brewing level has (unlock rules, price, what it
// gives the Brewling, its look, its badges on the tray) and the steps by which
// the tray hands it to its minigame and learns that it is finished. Each
// minigame derives from it.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/math/MathTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/serial/TemplateRef.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Sprite.h"
#include "level/BubbleObject.h"
#include "level/IngredientAnimation.h"
#include "level/IngredientPrizeContribution.h"
#include "level/IngredientTextureId.h"

class SetPSColors;
class UI_Ingame;

class IngredientBase : public engine::Behaviour {
public:
    using IngredientPosition = IngredientAnimation::IngredientPosition;

    // Where a garden reward popup places its copy of the ingredient.
    engine::Vector3 rewardPositoin{0.0f};
    engine::Vector3 rewardRotation{0.0f};
    // Can be won as loot.
    bool isUnlockable = false;
    // Can be bought with crystals on the tray.
    bool isPurchasable = false;
    // Can be unlocked on the tray by watching a video.
    bool isUnlockWithRV = false;
    int crystalPurchasePrice = 0;
    IngredientPrizeContribution prizeContribution;
    IngredientTextureId ingredientTextureId;
    engine::TemplateRef<BubbleObject> bubbleEffect;
    engine::Ref<engine::Rigidbody> rb;
    std::function<void()> onRelease;
    std::function<void()> onComplete;
    bool isDone = false;
    engine::Ref<engine::Camera> cam;
    // Its effects' recolouring; may be missing.
    engine::Ref<SetPSColors> setPsColors;
    // The tray's badges over this ingredient; any of them may be missing.
    engine::Ref<engine::Canvas> lockCanvas;
    engine::Ref<engine::Canvas> unlockRVCanvas;
    engine::Ref<engine::Canvas> newIngredientCanvas;
    engine::Ref<engine::Canvas> rarityCanvas;
    engine::Ref<UI_Ingame> ingame;
    std::shared_ptr<engine::Sprite> icon;
    // Merge level: the saved Brewling this ingredient stands for.
    int brewlingIdx = 0;

    void VisitFields(engine::FieldVisitor& v) override;
    // The creation step; every ingredient's own creation step runs it too.
    void Awake() override;

    // Loot, purchase, or video while the current funnel allows video unlocks.
    virtual bool IsUnlockableAnyType() const;
    virtual bool showProgressBar() const { return true; }
    virtual void SetColors(int splatmapChannel);
    virtual bool IsDone() const { return isDone; }
    // The minigame begins.
    virtual void StartedIngredient() = 0;
    virtual void GrabIngredient(std::function<void()> onRelease, std::function<void()> onComplete);
    virtual void SetBrewlingIdx(int v) { brewlingIdx = v; }
    virtual void ReleasedIngredient();
    virtual void EndedIngredient();
    virtual void MovePosition(const engine::Vector3& position);
    virtual void Move(IngredientPosition position, std::function<void()> onComplete);
    // The key's curves and duration, towards the caller's position; rotation unchanged.
    virtual void Move(IngredientPosition position, const engine::Vector3& overridePosition,
                      std::function<void()> onComplete);
    // What the ingredient's template lacks for its minigame to play; "" when
    // nothing. The catalogue's start-up check names each problem.
    virtual std::string RigProblem() const { return {}; }
    // Logs a rig's problem under the ingredient's name once in the world's life (the catalogue's
    // start-up check and the tray's refusal share it); false when that name was said already.
    static bool SayRigProblemOnce(const std::string& ingredientName, const std::string& line);

    // The in-level panel's bars ease towards progress (0 to 1).
    void UpdateProgressUI(float progress);
    // Only while the current funnel allows video unlocks; otherwise onComplete never runs.
    void UnlockWithRV(std::function<void(bool)> onComplete);
};
