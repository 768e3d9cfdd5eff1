#pragma once
// Stand-ins for the level's tray slides that the cutting minigame calls until
// the level has them.
#include <functional>

namespace cutting_seams {

// Level::MoveOutIngredientGroup and MoveInIngredientGroup replace these.
inline void MoveOutIngredientGroup(const std::function<void()>& then) {
    if (then) then();
}
inline void MoveInIngredientGroup(const std::function<void()>& then) {
    if (then) then();
}

} // namespace cutting_seams
