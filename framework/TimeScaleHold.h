#pragma once
// The one owner of the "game stands still" state. Everything that freezes the
// game while the player is busy elsewhere (an interstitial advert, the rating
// popup) takes a hold here instead of writing the time scale itself, so
// ending one freeze cannot restart the game while another is still up.
//
// The first hold sets the time scale to 0 at once; releasing the last one
// sets it back to 1. A world reset drops every hold.
#include <string>

class TimeScaleHold {
public:
    // Starts a hold; the returned id ends it. `owner` only names it in the log.
    static int Begin(const std::string& owner);
    // Ends the hold with that id; an unknown or already ended id does nothing.
    static void End(int holdId);
    static bool isHeld();
    static int count();
    // Drops every hold without touching the time scale (world reset).
    static void Clear();
};
