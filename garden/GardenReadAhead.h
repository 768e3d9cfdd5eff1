#pragma once
// A saved world's text read into its record on a thread of its own, ahead of
// the frame that needs it: the game scene's first frame reads the world the
// player left (to catch up the work done meanwhile), and on a large world
// that read alone would hold the frame for tens of milliseconds.
#include <memory>
#include <optional>
#include <string>

#include "garden/GardenGrid.h"

class GardenReadAhead {
public:
    // Starts reading world `world`'s saved text as it stands now.
    static void Start(int world);
    // Starts reading `text`, the world's text as just written (from any
    // thread: the store's own writes the text of a garden put away).
    static void Start(int world, std::shared_ptr<const std::string> text);
    // The record read ahead from exactly `text` for `world`, waiting for the
    // thread if it is still reading; nothing when none was started, the text
    // has changed since, or it did not read (the caller then reads it itself,
    // and says what is wrong with it). Either way what was read ahead goes.
    static std::optional<GardenGrid> Take(int world, const std::string& text);
    // Drops whatever was read ahead, after waiting for the thread.
    static void Forget();
};
