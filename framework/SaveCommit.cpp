#include "framework/SaveCommit.h"

#include <exception>

#include "engine/core/Log.h"
#include "garden/GardenController.h"

SaveCommit::SaveCommit() {
    ++depth;
}

SaveCommit::~SaveCommit() {
    if (--depth > 0) return;
    // A destructor must not throw; a world that cannot be written now is
    // written at its next save, and the values commit all the same.
    try {
        GardenController::SaveWorldOnShow();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("SaveCommit: the garden world could not be written: ") + e.what());
    }
}
