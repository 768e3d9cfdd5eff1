/*
 * Holds a steady beat by sleeping until one interval after the previous deadline, with the clock
 * and the sleep passed in.
 */
#include "engine/render/FramePacer.h"

#include <chrono>
#include <thread>

namespace engine {

FramePacer::FramePacer()
    : FramePacer(
          [] {
              using namespace std::chrono;
              return duration<double>(steady_clock::now().time_since_epoch()).count();
          },
          [](double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }) {}

FramePacer::FramePacer(Clock c, Sleep s) : clock(std::move(c)), sleep(std::move(s)) {}

double FramePacer::Wait(int targetFrameRate) {
    double now = clock();
    if (targetFrameRate <= 0 || last < 0.0) {
        last = now;
        return 0.0;
    }
    double interval = 1.0 / targetFrameRate;
    double next = last + interval;
    if (now < next) {
        sleep(next - now);
        // Storing the deadline, not the wake-up time, takes an overlong sleep off the next wait.
        last = next;
        return next - now;
    }
    // At 50 frames a second, 5 ms late keeps the deadline; 25 ms late restarts from now.
    last = now - next < interval ? next : now;
    return 0.0;
}

} // namespace engine
