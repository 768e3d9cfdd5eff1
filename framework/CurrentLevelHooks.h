#pragma once
// What the game flow asks of the brewing level in play. The level fills these
// when it becomes the current level and clears them when it goes; while they
// are empty the game flow acts as if there were no level. A level that sets
// them should capture itself through a Ref, so a hook left behind by a
// destroyed level does nothing.
#include <functional>

struct CurrentLevelHooks {
    // Shows (true) or hides (false) the level's liquid and its render-texture cameras.
    inline static std::function<void(bool visible)> toggleRTCameras;
    // The index of the ingredient group being played.
    inline static std::function<int()> ingredientGroupIdx;

    static void ToggleRTCameras(bool visible) {
        if (toggleRTCameras) toggleRTCameras(visible);
    }
    // 0 without a level.
    static int IngredientGroupIdx() { return ingredientGroupIdx ? ingredientGroupIdx() : 0; }
    static void Clear() {
        toggleRTCameras = nullptr;
        ingredientGroupIdx = nullptr;
    }
};
