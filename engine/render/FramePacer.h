#pragma once
// Holds the window's frames to the target frame rate by sleeping out the rest of
// each frame. A frame that runs late starts the next one at once; one that runs
// more than a whole frame late gives up the lost time instead of rushing after it.
#include <functional>

namespace engine {

class FramePacer {
public:
    using Clock = std::function<double()>;     // seconds
    using Sleep = std::function<void(double)>; // seconds
    FramePacer();                              // the steady clock and a real sleep
    FramePacer(Clock clock, Sleep sleep);

    // Call once a frame, after presenting. A target of 0 or less does not wait.
    // Returns the seconds slept.
    double Wait(int targetFrameRate);

private:
    Clock clock;
    Sleep sleep;
    double last = -1.0;
};

} // namespace engine
