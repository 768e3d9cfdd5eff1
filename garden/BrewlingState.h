#pragma once
// What a garden worker is doing. Declared on its own so the saved worker
// record and the worker component share the type without including each
// other; GardenBrewling names it as its own nested enum.
enum class BrewlingState {
    Idle = 0,
    WalkingToPOI = 1,
    ExecutingPOI = 2,
    WalkingToBuilding = 3,
    InBuilding = 4,
    Sleeping = 5, // never entered
    Busy = 6,
};
