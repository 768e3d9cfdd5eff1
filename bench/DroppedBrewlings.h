#pragma once
// Brewlings put into the garden on show as a player puts them there: each card
// dragged in makes its Brewling the finger's carried one, and the finger then
// lets it go where it was placed, so it looks for work, walks and works rather
// than hanging busy in the air.
#include <benchmark/benchmark.h>

#include "garden/GardenBrewling.h"
#include "garden/GardenController.h"

namespace bench_game {

// A saved Brewling put down on a cell and let go; false when none was placed.
inline bool DropBrewling(GardenController& garden, int brewlingId, engine::Vector2Int cell) {
    auto b = garden.AddBrewling(brewlingId, garden.grid.GridPosToWorld(cell));
    if (!b) return false;
    // What a lifted finger does with the carried Brewling.
    if (garden.inputState == GardenController::InputState::MoveBrewling && garden.grabbedBrewling)
        garden.grabbedBrewling->DropBrewling();
    garden.grabbedBrewling = {};
    garden.inputState = GardenController::InputState::None;
    return true;
}

// How many of the garden's Brewlings are busy, walking to work and at work:
// counters that show the benchmark measures Brewlings that work.
inline void CountWork(GardenController& garden, benchmark::State& state) {
    double busy = 0, walking = 0, working = 0;
    for (auto& b : garden.brewlings) {
        if (!b) continue;
        const auto st = b->brewlingData().brewlingState;
        busy += st == BrewlingState::Busy;
        walking += st == BrewlingState::WalkingToPOI || st == BrewlingState::WalkingToBuilding;
        working += st == BrewlingState::ExecutingPOI || st == BrewlingState::InBuilding;
    }
    state.counters["busy"] = busy;
    state.counters["walking"] = walking;
    state.counters["working"] = working;
}

} // namespace bench_game
