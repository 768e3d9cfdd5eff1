/*
 * Names component types one by one through BREW_USE_TYPE, so that one call at start-up reaches
 * them together. The list spans contact relays, movement, effects, camera helpers, panels, buttons
 * and debug tools. It keeps no state of its own and has no branches, so each entry runs on each
 * call.
 */
#include "screens/ScreensTypes.h"

#include "engine/serial/TypeRegistry.h"

void RegisterScreensTypes() {
    // The six relay types also have a BREW_REGISTER_COMPONENT line in Relays.cpp; a renamed type
    // has to change in both places.
    BREW_USE_TYPE(TriggerRelay);
    BREW_USE_TYPE(Trigger2DRelay);
    BREW_USE_TYPE(CollisionRelay);
    BREW_USE_TYPE(Collision2DRelay);
    BREW_USE_TYPE(Trigger3D);
    BREW_USE_TYPE(ProximityTrigger);
    BREW_USE_TYPE(MovementController);
    BREW_USE_TYPE(MovementPushController);
    BREW_USE_TYPE(PlayerControllerTopDownExample);
    BREW_USE_TYPE(EnemyControllerTopDownExample);
    BREW_USE_TYPE(ObjectMover);
    BREW_USE_TYPE(InputManager);
    BREW_USE_TYPE(FlashEffect);
    BREW_USE_TYPE(ScaleEffect);
    BREW_USE_TYPE(CameraShaker);
    BREW_USE_TYPE(FloatingText);
    BREW_USE_TYPE(FeedbackManager);
    BREW_USE_TYPE(EffectManager);
    BREW_USE_TYPE(PooledEffect);
    BREW_USE_TYPE(CameraPanner);
    BREW_USE_TYPE(CameraFollow);
    BREW_USE_TYPE(ContinuousScroll);
    BREW_USE_TYPE(CanvasController);
    BREW_USE_TYPE(UI_Panel);
    BREW_USE_TYPE(UI_IngredientPurchase);
    // This row, like PlaceholderBack further down, carries its own BREW_REGISTER_COMPONENT line
    // beside its methods.
    BREW_USE_TYPE(PurchasableIngredientElement);
    BREW_USE_TYPE(UI_IngredientsOverview);
    BREW_USE_TYPE(IngredientsOverviewElement);
    BREW_USE_TYPE(UI_Revive);
    BREW_USE_TYPE(UI_Skins);
    BREW_USE_TYPE(UI_ManacrystalCollected);
    BREW_USE_TYPE(UI_Popup);
    BREW_USE_TYPE(UI_Overlay);
    BREW_USE_TYPE(CameraPositions);
    BREW_USE_TYPE(CameraPositionsCamData);
    BREW_USE_TYPE(UI_FadeToBlack);
    BREW_USE_TYPE(UI_Tutorial);
    BREW_USE_TYPE(UI_Tutorial_Tutorial);
    BREW_USE_TYPE(UI_GenericAlert);
    BREW_USE_TYPE(ButtonUrl);
    BREW_USE_TYPE(ButtonClick);
    BREW_USE_TYPE(NoImage);
    BREW_USE_TYPE(UI_Main);
    BREW_USE_TYPE(PlaceholderBack);
    BREW_USE_TYPE(UI_LevelSelect);
    BREW_USE_TYPE(UI_LevelElement);
    BREW_USE_TYPE(UI_Settings);
    BREW_USE_TYPE(UI_Pause);
    BREW_USE_TYPE(UI_RateUs);
    BREW_USE_TYPE(DebugMenu);
    BREW_USE_TYPE(DebugButton);
    BREW_USE_TYPE(DebugInput);
}
