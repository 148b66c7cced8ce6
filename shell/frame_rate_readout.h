// The frame-rate read-out: pictures presented per second. A millisecond clock cannot measure
// one 60-per-second interval (16 or 17 ms), so the presentations are counted over at least
// half a second and the figure shown is held in between.
#pragma once

#include <cstdint>

inline constexpr int32_t kFrameRateWindowMs = 500;

// Counts one presentation at `now` (milliseconds) in the machine's `lastTick` and `frames`
// (FpsLastTick, FpsFrames) and returns the rate to show: `shown` until a window has passed,
// then the window's own rate. The first presentation only starts the count.
inline double CountPresentation(int32_t& lastTick, int32_t& frames, int32_t now, double shown) {
    if (lastTick == 0) {
        lastTick = now;
        frames = 0;
        return shown;
    }
    ++frames;
    const int32_t elapsed = now - lastTick;
    if (elapsed < kFrameRateWindowMs) return shown;
    const double rate = frames * 1000.0 / elapsed;
    lastTick = now;
    frames = 0;
    return rate;
}
