// The frame sequencer: step cycles in both modes, the $4017 write's delay, the interrupt flag's
// set, read and inhibit timing, power-up and reset.
#include <vector>

#include "tests/console_apu/sound_unit_fixture.h"

namespace {

constexpr uint16_t kFrame = 0x4017;
constexpr uint16_t kStatus = 0x4015;
constexpr uint64_t kIrqOffset = 29828;  // from a sequence's start to its first flag set
constexpr uint64_t kPowerOnStart = 2;   // power-up's sequence starts at cycle 2
constexpr uint64_t kFirstIrq = kPowerOnStart + kIrqOffset;

class FrameSequencerTest : public SoundUnitTest {
protected:
    // Pulse 1 enabled, not halted, its counter at 254: every half frame shows as a decrement.
    void LoadPulseLength(uint64_t cycle) {
        WriteAt(cycle, kStatus, 0x01);
        unit.WriteRegister(0x4000, 0x00);
        unit.WriteRegister(0x4003, 0x08);
    }
    // Steps one cycle at a time through `last`, noting the cycles pulse 1's counter drops and
    // the cycle the interrupt line first rises.
    void Watch(uint64_t last) {
        for (uint64_t cycle = unit.Cycles() + 1; cycle <= last; ++cycle) {
            const uint8_t before = unit.LengthCounter(0);
            const bool irqBefore = unit.IrqOutput();
            unit.RunTo(cycle);
            if (unit.LengthCounter(0) != before) halfFrames.push_back(cycle);
            if (unit.IrqOutput() && !irqBefore && firstIrq == kNoCycle) firstIrq = cycle;
        }
    }

    std::vector<uint64_t> halfFrames;
    uint64_t firstIrq = kNoCycle;
};

struct ModeCase {
    uint8_t value;
    uint64_t writeCycle;
    uint64_t resetCycle;  // the first get (even) cycle at least 3 after the write
    std::vector<uint64_t> halfOffsets;
    uint64_t irqOffset;  // kNoCycle: never
};

TEST_F(FrameSequencerTest, StepsOfBothModesFollowTheWriteByThreeOrFourCycles) {
    const ModeCase cases[] = {
        {0x00, 1001, 1004, {14913, 29829, 29830 + 14913, 29830 + 29829, 59660 + 14913}, 29828},
        {0x00, 1000, 1004, {14913, 29829, 29830 + 14913, 29830 + 29829, 59660 + 14913}, 29828},
        {0x80, 1001, 1004, {0, 14913, 37281, 37282 + 14913, 37282 + 37281}, kNoCycle},
        {0x80, 1002, 1006, {0, 14913, 37281, 37282 + 14913, 37282 + 37281}, kNoCycle},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << int(c.value) << " at " << c.writeCycle);
        unit.PowerOn();
        halfFrames.clear();
        firstIrq = kNoCycle;
        LoadPulseLength(c.writeCycle - 10);
        WriteAt(c.writeCycle, kFrame, c.value);
        Watch(c.resetCycle + 2 * 37282 + 10);
        std::vector<uint64_t> expected;
        for (uint64_t offset : c.halfOffsets) expected.push_back(c.resetCycle + offset);
        EXPECT_EQ(halfFrames, expected);
        EXPECT_EQ(firstIrq, c.irqOffset == kNoCycle ? kNoCycle : c.resetCycle + c.irqOffset);
    }
}

TEST_F(FrameSequencerTest, OldSequenceRunsUntilTheResetLands) {
    LoadPulseLength(100);
    // Written 2 cycles before the first interrupt step: the reset lands 4 cycles later, so the
    // four-step sequence still sets the flag and clocks its half frame, then five-step mode
    // clocks one at once.
    WriteAt(kFirstIrq - 2, kFrame, 0x80);
    Watch(kFirstIrq + 10);
    EXPECT_EQ(firstIrq, kFirstIrq);
    EXPECT_EQ(halfFrames, (std::vector<uint64_t>{kFirstIrq + 1, kFirstIrq + 2}));
}

TEST_F(FrameSequencerTest, InterruptFlagIsSetOnThreeCyclesAndOutlivesReadsBeforeTheLast) {
    struct ReadCase {
        uint64_t cycle;
        bool readsSet;
        bool setAfter;
    };
    // A read's clear lands with the next cycle's set, which wins.
    const ReadCase cases[] = {
        {kFirstIrq - 1, false, false},
        {kFirstIrq, true, true},
        {kFirstIrq + 1, true, true},
        {kFirstIrq + 2, true, false},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "read at " << c.cycle);
        unit.PowerOn();
        EXPECT_EQ((ReadAt(c.cycle) & 0x40) != 0, c.readsSet);
        EXPECT_EQ(unit.IrqOutput(), c.setAfter);
        EXPECT_EQ((unit.PeekStatus() & 0x40) != 0, c.setAfter);
    }
    // Read early, the flag still rises at its step; read after the last set, it stays down.
    unit.PowerOn();
    ReadAt(kFirstIrq - 1);
    unit.RunTo(kFirstIrq);
    EXPECT_TRUE(unit.IrqOutput());
    ReadAt(kFirstIrq + 2);
    unit.RunTo(kFirstIrq + 29830 - 1);
    EXPECT_FALSE(unit.IrqOutput());
    unit.RunTo(kFirstIrq + 29830);
    EXPECT_TRUE(unit.IrqOutput());  // the next sequence's flag, 29830 cycles later
}

TEST_F(FrameSequencerTest, InhibitClearsTheFlagAndKeepsItDown) {
    unit.RunTo(kFirstIrq + 5);
    ASSERT_TRUE(unit.IrqOutput());
    // Writes without bit 6 leave the flag alone.
    WriteAt(kFirstIrq + 6, kFrame, 0x80);
    WriteAt(kFirstIrq + 10, kFrame, 0x00);
    EXPECT_TRUE(unit.IrqOutput());
    WriteAt(kFirstIrq + 20, kFrame, 0x40);
    EXPECT_FALSE(unit.IrqOutput());
    EXPECT_EQ(unit.NextEventCycle(), kNoCycle);
    unit.RunTo(kFirstIrq + 3 * 29830);
    EXPECT_FALSE(unit.IrqOutput());
    // Clearing the inhibit starts a sequence whose flag comes 29828 cycles after its reset.
    const uint64_t write = kFirstIrq + 3 * 29830 + 1;  // odd: the reset lands 3 cycles later
    WriteAt(write, kFrame, 0x00);
    unit.RunTo(write + 3 + kIrqOffset - 1);
    EXPECT_FALSE(unit.IrqOutput());
    unit.RunTo(write + 3 + kIrqOffset);
    EXPECT_TRUE(unit.IrqOutput());
}

TEST_F(FrameSequencerTest, PowerOnStartsAFourStepSequenceAtCycleTwoAndWritesWorkAtOnce) {
    EXPECT_EQ(unit.PeekStatus(), 0);
    EXPECT_FALSE(unit.IrqOutput());
    EXPECT_EQ(unit.NextEventCycle(), kFirstIrq);
    unit.WriteRegister(kStatus, 0x0F);
    unit.WriteRegister(0x400F, 0x08);
    EXPECT_EQ(unit.PeekStatus(), 0x08);
    unit.RunTo(kPowerOnStart + 14913 - 1);
    EXPECT_EQ(unit.LengthCounter(3), 254);
    unit.RunTo(kPowerOnStart + 14913);
    EXPECT_EQ(unit.LengthCounter(3), 253);
    Watch(kFirstIrq);
    EXPECT_EQ(firstIrq, kFirstIrq);
}

TEST_F(FrameSequencerTest, ResetSilencesClearsTheFlagAndRewritesTheLastMode) {
    struct ResetCase {
        uint8_t frameValue;
        uint64_t resetCycle;
        uint64_t sequenceStart;  // the second get cycle after the reset's APU cycle begins
    };
    const ResetCase cases[] = {{0x00, 100000, 100002},
                               {0x00, 100001, 100002},
                               {0x80, 100000, 100002},
                               {0x80, 100001, 100002}};
    for (const ResetCase& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.frameValue) << " reset at " << c.resetCycle);
        unit.PowerOn();
        LoadPulseLength(10);
        unit.WriteRegister(0x4011, 0x7F);
        unit.WriteRegister(0x4013, 0xFF);
        unit.WriteRegister(kStatus, 0x11);
        unit.RunTo(kFirstIrq);  // the power-up sequence's flag is up
        WriteAt(kFirstIrq + 1, kFrame, c.frameValue);
        unit.RunTo(c.resetCycle);
        unit.Reset();
        EXPECT_EQ(unit.PeekStatus(), 0);
        EXPECT_FALSE(unit.IrqOutput());
        EXPECT_FALSE(unit.DmcFetchDue());
        EXPECT_EQ(unit.DmcOutputLevel(), 1);
        // Length counters are disabled until $4015 enables them again.
        unit.WriteRegister(0x4003, 0x08);
        EXPECT_EQ(unit.LengthCounter(0), 0);
        LoadPulseLength(c.resetCycle + 1);
        halfFrames.clear();
        firstIrq = kNoCycle;
        Watch(c.sequenceStart + 37282);
        if (c.frameValue == 0x00) {
            EXPECT_EQ(halfFrames,
                      (std::vector<uint64_t>{c.sequenceStart + 14913, c.sequenceStart + 29829}));
            EXPECT_EQ(firstIrq, c.sequenceStart + kIrqOffset);
        } else {
            EXPECT_EQ(halfFrames,
                      (std::vector<uint64_t>{c.sequenceStart + 14913, c.sequenceStart + 37281}));
            EXPECT_EQ(firstIrq, kNoCycle);
        }
    }
}

}  // namespace
