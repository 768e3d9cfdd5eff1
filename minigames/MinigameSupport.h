#pragma once
// Small questions the pouring and scooping minigames ask of the level in play
// and of the pointer.
#include <functional>
#include <string>

#include "engine/core/Transform.h"
#include "engine/math/MathTypes.h"
#include "engine/render/Camera.h"

namespace engine {
class GameObject;
}

// A minigame's rig checked when first played: a missing part is said once,
// naming the ingredient, and the minigame then waits.
struct RigCheck {
    using Problem = std::string (*)(const engine::GameObject& root);
    bool Playable(const engine::GameObject& root, Problem problem, const char* kind, const char* consequence);

private:
    bool checked = false, ok = true;
};

struct MinigameSupport {
    // GameManager's mini-level start with the current group's name, unless the
    // game reports mini-levels per group.
    static void ReportMiniLevelStart();
    // Where the pointer's ray (through cam, or the main camera) meets the ground plane y = 0.
    static bool PointerOnGround(engine::Camera* cam, engine::Vector3& hit);
    // The height grabbed ingredients hover at over the table and the cauldron (the level's cauldron's).
    static float DropHeight();
    static void HideTutorials();
    // The level's cauldron pivot; the origin without a level.
    static engine::Vector3 CauldronCentre();
};
