#pragma once
// Stand-ins for the level's pieces that the cutting minigame calls and that
// are not in the game yet. Each goes once its class exists.
#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "level/Cauldron.h"

namespace cutting_seams {

// Level::MoveOutIngredientGroup and MoveInIngredientGroup replace these.
inline void MoveOutIngredientGroup(const std::function<void()>& then) {
    if (then) then();
}
inline void MoveInIngredientGroup(const std::function<void()>& then) {
    if (then) then();
}

// Level::cauldronPivot replaces this.
inline engine::Vector3 CauldronPivotPosition() {
    auto cauldron = engine::World::Get().FindObjectOfType<Cauldron>();
    return cauldron ? cauldron->transform()->position() : engine::Vector3(0.0f);
}

} // namespace cutting_seams
