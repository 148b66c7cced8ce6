// Presentations follow the console's own time: one frame in three, at the console's frame rate.
// The test reads what the pacing decided (frames of console time waited for), not the wall
// clock, so that a busy machine cannot fail it; the clock is only checked never to run ahead.
#include <QElapsedTimer>

#include "machine/frame_rate.h"
#include "window_fixture.h"

namespace {

TEST_F(WindowTest, PresentationsKeepTheConsolesPace) {
    int firstPresents = 0, firstPumps = 0;
    int64_t firstPaced = 0;
    int presents = 0, pumps = 0;
    int64_t paced = 0;
    QElapsedTimer clock;
    During(0, [&] {
        firstPresents = window->PresentCount();
        firstPumps = window->PumpCount();
        firstPaced = window->PacedFrames();
        clock.start();
        During(90, [&] {
            presents = window->PresentCount() - firstPresents;
            pumps = window->PumpCount() - firstPumps;
            paced = window->PacedFrames() - firstPaced;
            window->mnuPauseClick();
        });
    });
    window->StartCartridge(MakeRom("game.nes"));
    const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    RecordProperty("presentations_per_second", std::to_string(presents / seconds));

    // The counts are read between two presentations, so each may be one step apart.
    EXPECT_GE(pumps, 90);
    EXPECT_NEAR(presents, pumps / 3.0, 1.0);              // one frame in three
    EXPECT_NEAR(static_cast<double>(paced), pumps, 3.0);  // the frames since the last one
    // Waiting never ends early: the frames paced for take at least their console time (less
    // the first frame, which only starts the schedule).
    EXPECT_GE(seconds, static_cast<double>(paced - 3) / kConsoleFramesPerSecond);
}

}  // namespace

int main(int argc, char** argv) {
    ShellTestApplication();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
