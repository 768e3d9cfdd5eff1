#pragma once
// Process-wide results of the game flow.
struct GameState {
    // True after a win, false after a loss; the game-over popup reads it.
    inline static bool didWinLevel = false;
    inline static bool isPlaying = false;
};
