// Presentations follow the console's own time: one frame in three of 60.0988 per second.
#include <QElapsedTimer>

#include "window_fixture.h"

namespace {

TEST_F(WindowTest, PresentationsKeepTheConsolesPace) {
    int firstCount = 0;
    QElapsedTimer clock;
    double perSecond = 0;
    During(0, [&] {
        firstCount = window->PresentCount();
        clock.start();
        During(2500, [&] {
            perSecond = (window->PresentCount() - firstCount) * 1000.0 /
                        static_cast<double>(clock.elapsed());
            window->mnuPauseClick();
        });
    });
    window->StartCartridge(MakeRom("game.nes"));
    RecordProperty("presentations_per_second", std::to_string(perSecond));
    // About 20 a second; a loose band, since a shared machine may stall now and then.
    EXPECT_GT(perSecond, 14.0);
    EXPECT_LT(perSecond, 24.0);
}

}  // namespace

int main(int argc, char** argv) {
    ShellTestApplication();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
