// The frame-rate read-out measures what is presented, every frame or one in three, to within
// a fraction of a frame per second on a millisecond clock.
#include "shell/frame_rate_readout.h"

#include <gtest/gtest.h>

#include <cmath>

#include "machine/frame_rate.h"

namespace {

TEST(FrameRateReadout, ReadsThePresentationRateInBothDrawingModes) {
    struct Case {
        int framesPerPresent;  // 1: every frame drawn; 3: one in three
        double expected;
    };
    const Case cases[] = {
        {.framesPerPresent = 1, .expected = kConsoleFramesPerSecond},
        {.framesPerPresent = 3, .expected = kConsoleFramesPerSecond / 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.framesPerPresent);
        int32_t lastTick = 0;
        int32_t frames = 1;  // as the window starts it
        double shown = 0.0;
        int readings = 0;
        const int32_t start = 123456;  // a millisecond clock, truncated
        for (int present = 0; present < 300; ++present) {
            const double ms = present * c.framesPerPresent * 1000.0 / kConsoleFramesPerSecond;
            const double before = shown;
            shown = CountPresentation(lastTick, frames, start + static_cast<int32_t>(ms), shown);
            if (shown != before) {
                ++readings;
                EXPECT_NEAR(shown, c.expected, 0.15) << "presentation " << present;
            }
        }
        EXPECT_GE(readings, 3);
    }
}

TEST(FrameRateReadout, HoldsTheFigureBetweenReadingsAndStartsCountingAtTheFirst) {
    int32_t lastTick = 0;
    int32_t frames = 7;  // left over: the first presentation only starts the count
    EXPECT_EQ(CountPresentation(lastTick, frames, 1000, 42.0), 42.0);
    EXPECT_EQ(lastTick, 1000);
    EXPECT_EQ(CountPresentation(lastTick, frames, 1000 + kFrameRateWindowMs - 1, 42.0), 42.0);
    EXPECT_EQ(frames, 1);
    // Two presentations in a whole second.
    EXPECT_DOUBLE_EQ(CountPresentation(lastTick, frames, 2000, 42.0), 2.0);
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(lastTick, 2000);
}

}  // namespace
