#include "screens/ScreensTypes.h"

#include "engine/serial/TypeRegistry.h"
#include "engine/ui/UiTypesRegistry.h"

void RegisterScreensTypes() {
    // Floating texts and the level list copy canvas objects.
    engine::RegisterUiTypes();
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
    BREW_USE_TYPE(UI_Popup);
    BREW_USE_TYPE(UI_Overlay);
}
