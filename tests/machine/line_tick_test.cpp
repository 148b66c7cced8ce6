#include <gtest/gtest.h>

#include "tests/machine/picture_fixture.h"

namespace {

struct Event {
    int line;
    LineEvent event;
    bool operator==(const Event&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Event& e) {
    return out << "{line " << e.line << ", event " << int{e.event} << "}";
}

class LineTickTest : public ::testing::Test, public PictureFixture {
protected:
    void SetUp() override {
        machine.Running = true;
        machine.DummyRead = true;
    }
    // Runs line ticks until CurrentLine is `line`; returns the events other than leNone.
    std::vector<Event> RunTo(int line) {
        std::vector<Event> events;
        do {
            const LineEvent e = machine.LineTick();
            if (e != leNone) events.push_back({machine.CurrentLine, e});
        } while (machine.CurrentLine != line);
        return events;
    }
    std::vector<Event> RunFrames(int frames) {
        std::vector<Event> events;
        for (int i = 0; i < frames * 244; ++i) {
            const LineEvent e = machine.LineTick();
            if (e != leNone) events.push_back({machine.CurrentLine, e});
        }
        return events;
    }
};

TEST_F(LineTickTest, OneFrameInThreeIsDrawnAndPresentedAtLine238) {
    std::vector<int> presentLines;
    host.onPresent = [&] { presentLines.push_back(machine.CurrentLine); };
    machine.PpuMask = 0;  // background off: a drawn frame turns the picture black
    std::vector<bool> drawn;
    for (int frame = 0; frame < 9; ++frame) {
        ClearPicture(0xEE);
        RunFrames(1);
        drawn.push_back(machine.FramePicture[120][0] == 63);
        if (drawn.back()) {
            EXPECT_EQ(machine.FramePicture[0][0], 63);
            EXPECT_EQ(machine.FramePicture[239][255], 63);
        }
    }
    EXPECT_EQ(drawn,
              (std::vector<bool>{true, false, false, true, false, false, true, false, false}));
    EXPECT_EQ(presentLines, (std::vector<int>{238, 238, 238}));
    EXPECT_EQ(host.pumps, 9);
}

TEST_F(LineTickTest, VerticalBlankRisesAt240WithItsInterruptOncePerFrame) {
    machine.PpuControl = 0x80;
    EXPECT_EQ(RunFrames(3), (std::vector<Event>{{240, leNMI}, {240, leNMI}, {240, leNMI}}));

    machine.PpuControl = 0x00;
    RunTo(239);
    EXPECT_EQ(machine.PpuStatus & 0x80, 0);
    EXPECT_TRUE(RunTo(240).empty());
    EXPECT_EQ(machine.PpuStatus & 0x80, 0x80);
    RunTo(243);
    EXPECT_EQ(machine.BusRead(0x2002) & 0x80, 0x80);  // seen by polling until read
    EXPECT_EQ(machine.BusRead(0x2002) & 0x80, 0);
    RunTo(240);
    RunTo(0);
    EXPECT_EQ(machine.PpuStatus & 0x80, 0);  // or until line 0
}

TEST_F(LineTickTest, SpriteZeroFlagRisesAtItsLineWhenSpritesAreEnabled) {
    struct Case {
        uint8_t y, mask, control;
        int flagLine;  // -1: never
        bool interrupt;
    };
    const Case cases[] = {
        {100, 0x10, 0x00, 108, false}, {100, 0x10, 0x40, 108, true},  {100, 0x00, 0x40, -1, false},
        {0, 0x10, 0x00, 8, false},     {230, 0x10, 0x00, 238, false}, {231, 0x10, 0x40, -1, false},
    };
    for (const Case& c : cases) {
        machine.SpriteRam[0] = c.y;
        machine.PpuMask = c.mask;
        machine.PpuControl = c.control;
        RunTo(243);  // the line is computed at line 0
        int risen = -1;
        std::vector<Event> events;
        for (int line = 0; line <= 243; ++line) {
            const LineEvent e = machine.LineTick();
            if (e != leNone) events.push_back({machine.CurrentLine, e});
            if (risen < 0 && (machine.PpuStatus & 0x40)) risen = machine.CurrentLine;
            if (machine.CurrentLine == 239 && c.flagLine >= 0) {
                EXPECT_TRUE(machine.PpuStatus & 0x40) << "stays until line 240";
            }
            if (machine.CurrentLine == 240) {
                EXPECT_FALSE(machine.PpuStatus & 0x40);
            }
        }
        EXPECT_EQ(risen, c.flagLine) << "y " << int{c.y};
        const auto expected =
            c.interrupt ? std::vector<Event>{{c.flagLine, leNMI}} : std::vector<Event>{};
        EXPECT_EQ(events, expected) << "y " << int{c.y};
    }
}

TEST_F(LineTickTest, SpriteZeroLineIsFixedForTheWholeFrame) {
    machine.PpuMask = 0x10;
    machine.SpriteRam[0] = 100;
    RunTo(0);
    machine.SpriteRam[0] = 20;
    RunTo(50);
    EXPECT_FALSE(machine.PpuStatus & 0x40);
    RunTo(108);
    EXPECT_TRUE(machine.PpuStatus & 0x40);
    machine.BusRead(0x2002);
    EXPECT_FALSE(machine.PpuStatus & 0x40);
}

TEST_F(LineTickTest, MessagePumpCommandsDecideTheAnswerAtLine240) {
    struct Case {
        const char* name;
        bool stop;
        bool restart;
        LineEvent expected;
    };
    const Case cases[] = {
        {"nothing", false, false, leNMI},
        {"pause", true, false, leStop},
        {"restart", false, true, leNone},
        {"restart then pause", true, true, leStop},
    };
    for (const Case& c : cases) {
        machine.Running = true;
        machine.PpuControl = 0x80;
        host.onPump = [&] {
            EXPECT_EQ(machine.CurrentLine, 240);
            EXPECT_TRUE(machine.PpuStatus & 0x80);  // set before the pump
            if (c.restart) ++machine.RunGeneration;
            if (c.stop) machine.Running = false;
        };
        RunTo(239);
        EXPECT_EQ(machine.LineTick(), c.expected) << c.name;
    }
}

TEST_F(LineTickTest, JoypadIsSampledAtLine240Only) {
    host.input1 = 0x18;  // button 1 and right
    RunTo(239);
    EXPECT_EQ(machine.Pad1State, 0);
    host.onPump = [&] { EXPECT_EQ(machine.Pad1State, 0x81); };  // before the pump
    RunTo(240);
    EXPECT_EQ(machine.Pad1State, 0x81);
    host.input1 = 0;
    RunTo(239);
    EXPECT_EQ(machine.Pad1State, 0x81);
}

class BandTest : public LineTickTest {
protected:
    void SetUp() override {
        LineTickTest::SetUp();
        FillDecodableBackground();
        machine.PpuMask = 0x08;
        for (int i = 0; i < 64; ++i) machine.SpriteRam[4 * i] = 0xF8;  // off screen
    }
    void WriteScroll(uint8_t x, uint8_t y) {
        machine.BusWrite(0x2005, x);
        machine.BusWrite(0x2005, y);
    }
    void ExpectRows(int from, int to, int scrollX, int scrollY) {
        for (int row = from; row <= to; ++row) {
            for (int slot : {0, 17, 31}) {
                ASSERT_EQ(Decode(row, slot), Expected(scrollX, scrollY, 0, row, slot))
                    << "row " << row << " slot " << slot;
            }
        }
    }
};

TEST_F(BandTest, MidFrameScrollWriteSplitsTheDrawnPicture) {
    ClearPicture(0xEE);
    RunTo(100);
    WriteScroll(24, 16);  // during the CPU time of line 100
    RunTo(101);
    EXPECT_EQ(machine.BandStart, 101);
    EXPECT_EQ(machine.ScrollX, 24);
    ExpectRows(0, 100, 0, 0);  // drawn with the old scroll at once
    EXPECT_EQ(machine.FramePicture[101][0], 0xEE);
    RunTo(239);
    EXPECT_EQ(host.presents, 1);
    ExpectRows(101, 238, 24, 16);
}

TEST_F(BandTest, SkippedFramesMoveBandsWithoutDrawing) {
    RunTo(240);  // frame 1 is drawn
    RunTo(100);  // frame 2 is skipped
    ClearPicture(0xEE);
    WriteScroll(8, 0);
    RunTo(101);
    EXPECT_EQ(machine.BandStart, 101);
    EXPECT_EQ(machine.ScrollX, 8);
    RunTo(240);
    EXPECT_EQ(
        std::count(&machine.FramePicture[0][0], &machine.FramePicture[0][0] + 256 * 240, 0xEE),
        256 * 240);
}

TEST_F(BandTest, ScrollWrittenInVerticalBlankAppliesToTheWholeNextFrame) {
    RunTo(240);  // frame 1 drawn
    RunTo(0);
    RunTo(240);
    RunTo(0);
    RunTo(241);  // frame 3 ends; frame 4 is drawn
    WriteScroll(40, 200);
    RunTo(0);
    EXPECT_EQ(machine.ScrollX, 40);
    EXPECT_EQ(machine.ScrollY, 200);
    EXPECT_EQ(machine.BandStart, 0);
    ClearPicture(0xEE);
    RunTo(239);
    ExpectRows(0, 238, 40, 200);
}

TEST_F(BandTest, ScrollWriteDuringLine238StartsTheNextBandThere) {
    ClearPicture(0xEE);
    RunTo(237);
    WriteScroll(8, 0);
    RunTo(238);
    // The frame's last band is drawn with the old scroll before the write is taken over.
    ExpectRows(0, 238, 0, 0);
    EXPECT_EQ(machine.BandStart, 238);
    EXPECT_EQ(machine.ScrollX, 8);
}

}  // namespace
