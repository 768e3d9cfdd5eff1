// The canvas components by class name, and sprites and sprite sheets as named assets.
#include "engine/render/Camera.h"
#include "engine/render/RenderTypesRegistry.h"
#include "engine/serial/Field.h"
#include "engine/serial/Assets.h"
#include "engine/serial/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/SpriteAssets.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextSettings.h"
#include "engine/ui/UiTypesRegistry.h"

namespace engine {

// Must run before the first text looks for its default sprite sheet.
// TextSettings::DefaultSpriteSheet remembers its answer, so a lookup made earlier finds no
// registered class and keeps returning nullptr until the asset generation changes.
void RegisterUiTypes() {
    // Sprites are cut from pictures, which the render module loads.
    RegisterRenderTypes();
    // Sheets and single sprites get separate loaders because Assets picks the loader by the
    // requested type.
    Assets::RegisterLoader<SpriteSheet>(LoadSpriteSheetResource);
    Assets::RegisterLoader<Sprite>(LoadSpriteResource);
    // Registered as a data asset, not a component. DefaultSpriteSheet checks for this entry before
    // it loads the settings, so without it texts that name no sheet get none from there.
    TypeRegistry::RegisterDataAsset<TextSettings>();
    // Only concrete components are listed; bases such as Graphic, Selectable and LayoutGroup have
    // no entry.
    TypeRegistry::RegisterComponent<RectTransform>();
    TypeRegistry::RegisterComponent<Canvas>();
    TypeRegistry::RegisterComponent<CanvasScaler>();
    TypeRegistry::RegisterComponent<CanvasGroup>();
    TypeRegistry::RegisterComponent<Image>();
    TypeRegistry::RegisterComponent<EmptyGraphic>();
    TypeRegistry::RegisterComponent<Text>();
    TypeRegistry::RegisterComponent<Button>();
    TypeRegistry::RegisterComponent<Toggle>();
    TypeRegistry::RegisterComponent<ScrollRect>();
    TypeRegistry::RegisterComponent<RectMask2D>();
    TypeRegistry::RegisterComponent<InputField>();
    TypeRegistry::RegisterComponent<LayoutElement>();
    TypeRegistry::RegisterComponent<HorizontalLayoutGroup>();
    TypeRegistry::RegisterComponent<VerticalLayoutGroup>();
    TypeRegistry::RegisterComponent<GridLayoutGroup>();
}

} // namespace engine
