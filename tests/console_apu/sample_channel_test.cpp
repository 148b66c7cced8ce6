// The sample channel: when fetches become due and what they read, rates, bytes remaining, loop,
// interrupt, and the output unit.
#include <vector>

#include "tests/console_apu/sound_unit_fixture.h"

namespace {

constexpr uint16_t kStatus = 0x4015;
constexpr uint16_t kControl = 0x4010;
constexpr uint16_t kLevel = 0x4011;
constexpr uint16_t kAddress = 0x4012;
constexpr uint16_t kLength = 0x4013;
constexpr uint8_t kStart = 0x10;

constexpr uint16_t kPeriods[16] = {428, 380, 340, 320, 286, 254, 226, 214,
                                   190, 160, 142, 128, 106, 84,  72,  54};

class SampleChannelTest : public SoundUnitTest {
protected:
    // Powered on with the frame interrupt inhibited, so that only this channel's flag shows.
    void SetUp() override { PowerOn(); }
    void PowerOn() {
        unit.PowerOn();
        unit.WriteRegister(0x4017, 0x40);
    }

    // Runs to the next due fetch (failing if none comes within `limit` cycles), notes it and
    // hands over `value`.
    uint64_t Fetch(uint8_t value = 0, uint64_t limit = 8 * 428 + 8) {
        const uint64_t due = RunToFetch(unit.Cycles() + limit);
        EXPECT_NE(due, kNoCycle) << "no fetch came";
        if (due == kNoCycle) return due;
        addresses.push_back(unit.DmcFetchAddress());
        unit.DmcFetchDone(value);
        return due;
    }

    std::vector<uint16_t> addresses;
};

TEST_F(SampleChannelTest, LoadIsDueOnTheGetCycleOfTheSecondApuCycleAfterTheWrite) {
    for (uint64_t write : {1000u, 1001u}) {
        SCOPED_TRACE(write);
        PowerOn();
        unit.WriteRegister(kAddress, 0x25);
        WriteAt(write, kStatus, kStart);
        EXPECT_EQ(unit.NextEventCycle(), 1004u);
        EXPECT_EQ(RunToFetch(2000), 1004u);
        EXPECT_TRUE(unit.DmcFetchIsLoad());
        EXPECT_EQ(unit.DmcFetchAddress(), 0xC000 + 0x25 * 64);
        EXPECT_EQ(unit.PeekStatus(), kStart);
    }
}

TEST_F(SampleChannelTest, RefillsComeEveryEightOutputClocksOnPutCycles) {
    for (uint8_t rate = 0; rate < 16; ++rate) {
        SCOPED_TRACE(int(rate));
        PowerOn();
        unit.WriteRegister(kControl, rate);
        unit.WriteRegister(kLength, 0xFF);
        unit.WriteRegister(kStatus, kStart);
        Fetch();  // the load
        // The refill's cycle is known as soon as the buffer is full (the console decides in
        // the cycle before whether the processor's next read is halted).
        const uint64_t predicted = unit.DmcFetchCycle();
        const uint64_t first = Fetch(0, 16u * kPeriods[rate]);
        EXPECT_EQ(first, predicted);
        EXPECT_FALSE(unit.DmcFetchIsLoad());
        EXPECT_FALSE(SoundUnit::IsGetCycle(first));
        EXPECT_EQ(unit.DmcFetchCycle(), first + 8u * kPeriods[rate]);
        const uint64_t second = Fetch(0, 16u * kPeriods[rate]);
        const uint64_t third = Fetch(0, 16u * kPeriods[rate]);
        EXPECT_EQ(second - first, 8u * kPeriods[rate]);
        EXPECT_EQ(third - second, 8u * kPeriods[rate]);
    }
}

TEST_F(SampleChannelTest, NewRateWaitsForTheRunningPeriod) {
    unit.WriteRegister(kLength, 0xFF);
    unit.WriteRegister(kStatus, kStart);
    Fetch();
    const uint64_t refill = Fetch();  // a clock of the slowest rate ended the output cycle
    WriteAt(refill + 10, kControl, 0x0F);
    EXPECT_EQ(Fetch(), refill + 428 + 7 * 54);
}

TEST_F(SampleChannelTest, TheBufferHoldsOneByteUntilTheOutputUnitTakesIt) {
    unit.WriteRegister(kLength, 0x01);  // 17 bytes
    unit.WriteRegister(kStatus, kStart);
    const uint64_t load = Fetch();
    // Buffer full: no fetch until the running output cycle ends, at most 8 clocks away.
    EXPECT_GT(unit.NextEventCycle(), load + 8);
    const uint64_t refill = Fetch();
    EXPECT_EQ(unit.NextEventCycle(), refill + 8 * 428);
}

TEST_F(SampleChannelTest, SampleEndsAfterItsBytesWithAnInterruptIfEnabled) {
    for (bool irqEnabled : {false, true}) {
        SCOPED_TRACE(irqEnabled);
        PowerOn();
        unit.WriteRegister(kControl, irqEnabled ? 0x8F : 0x0F);
        unit.WriteRegister(kLength, 0x00);  // one byte
        unit.WriteRegister(kStatus, kStart);
        EXPECT_EQ(unit.PeekStatus(), kStart);
        Fetch();
        EXPECT_EQ(unit.PeekStatus(), irqEnabled ? 0x80 : 0x00);
        EXPECT_EQ(unit.IrqOutput(), irqEnabled);
        // Nothing more to fetch: the last byte plays from the buffer.
        unit.RunTo(unit.Cycles() + 100000);
        EXPECT_FALSE(unit.DmcFetchDue());
        EXPECT_EQ(unit.NextEventCycle(), kNoCycle);
    }
}

TEST_F(SampleChannelTest, InterruptFlagFallsOnlyByWrites) {
    unit.WriteRegister(kControl, 0x8F);
    unit.WriteRegister(kStatus, kStart);
    Fetch();
    ASSERT_TRUE(unit.IrqOutput());
    EXPECT_EQ(unit.ReadStatus(), 0x80);
    EXPECT_TRUE(unit.IrqOutput());  // reading leaves it
    unit.WriteRegister(kStatus, 0x00);
    EXPECT_FALSE(unit.IrqOutput());

    unit.WriteRegister(kStatus, kStart);
    Fetch();
    ASSERT_TRUE(unit.IrqOutput());
    unit.WriteRegister(kControl, 0x0F);  // interrupt disabled
    EXPECT_FALSE(unit.IrqOutput());
}

TEST_F(SampleChannelTest, StartRestartsOnlyAFinishedSampleAndZeroStops) {
    unit.WriteRegister(kAddress, 0x10);
    unit.WriteRegister(kLength, 0x01);  // 17 bytes
    unit.WriteRegister(kStatus, kStart);
    Fetch();
    Fetch();
    unit.WriteRegister(kLength, 0x00);    // does not shorten the running sample
    unit.WriteRegister(kStatus, kStart);  // still playing: no restart
    for (int i = 0; i < 15; ++i) Fetch();
    EXPECT_EQ(unit.PeekStatus(), 0);
    std::vector<uint16_t> expected;
    for (uint16_t i = 0; i < 17; ++i) expected.push_back(uint16_t(0xC400 + i));
    EXPECT_EQ(addresses, expected);

    // A finished sample starts again from $4012 with $4013's length; $00 stops it at once.
    unit.WriteRegister(kLength, 0x01);
    unit.WriteRegister(kStatus, kStart);
    EXPECT_EQ(unit.PeekStatus(), kStart);
    EXPECT_EQ(unit.DmcFetchAddress(), 0xC400);
    unit.WriteRegister(kStatus, 0x00);
    EXPECT_EQ(unit.PeekStatus(), 0);
    unit.RunTo(unit.Cycles() + 100000);
    EXPECT_FALSE(unit.DmcFetchDue());
}

// $4015 written while a fetch is due or the buffer is full: bit 4 clear ends the sample and the
// due fetch at once but leaves the buffered byte to play; bit 4 set while bytes remain changes
// nothing. (The console lets a stop land a little later, so that a fetch already halting the
// processor can still take cycles without reading; that is not modelled.)
TEST_F(SampleChannelTest, StatusWritesAgainstAFetchUnderWay) {
    enum class When { LoadDue, RefillDue, BufferFull };
    struct Case {
        When when;
        uint8_t write;
        bool fetchStays;
    };
    const Case cases[] = {
        {When::LoadDue, 0x00, false},     {When::RefillDue, 0x00, false},
        {When::RefillDue, kStart, true},  {When::BufferFull, 0x00, false},
        {When::BufferFull, kStart, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.when) << " $" << std::hex << int(c.write));
        PowerOn();
        addresses.clear();
        unit.WriteRegister(kControl, 0x0F);
        unit.WriteRegister(kLevel, 0x20);
        unit.WriteRegister(kLength, 0x01);  // 17 bytes from $C000
        unit.WriteRegister(kStatus, kStart);
        if (c.when != When::LoadDue) Fetch(0xFF);  // the load: a byte that climbs
        if (c.when == When::RefillDue) {
            ASSERT_NE(RunToFetch(unit.Cycles() + 8 * 428), kNoCycle);
        }
        const uint16_t address = unit.DmcFetchAddress();
        unit.WriteRegister(kStatus, c.write);

        EXPECT_EQ(unit.PeekStatus(), c.fetchStays ? kStart : 0);
        const uint64_t next = RunToFetch(unit.Cycles() + 3 * 8 * 54);
        EXPECT_EQ(next != kNoCycle, c.fetchStays);
        if (next != kNoCycle) {
            EXPECT_EQ(unit.DmcFetchAddress(), address);
        }
        if (c.when == When::BufferFull && !c.fetchStays) {
            // The byte loaded before the stop still played: eight steps up.
            EXPECT_EQ(unit.DmcOutputLevel(), 0x20 + 16);
        }
    }
}

TEST_F(SampleChannelTest, LoopStartsAgainWithoutInterruptUntilLoopIsCleared) {
    unit.WriteRegister(kControl, 0xCF);  // interrupt, loop, fastest rate
    unit.WriteRegister(kAddress, 0x02);
    unit.WriteRegister(kLength, 0x00);
    unit.WriteRegister(kStatus, kStart);
    for (int i = 0; i < 5; ++i) {
        Fetch();
        EXPECT_EQ(unit.DmcFetchAddress(), 0xC080);
        EXPECT_EQ(unit.PeekStatus(), kStart);
        EXPECT_FALSE(unit.IrqOutput());
    }
    unit.WriteRegister(kControl, 0x0F);
    unit.WriteRegister(kControl, 0x4F);  // loop off and on again keeps looping
    Fetch();
    EXPECT_EQ(unit.PeekStatus(), kStart);
    unit.WriteRegister(kControl, 0x8F);
    Fetch();
    EXPECT_EQ(unit.PeekStatus(), 0x80);
    EXPECT_EQ(addresses, std::vector<uint16_t>(7, 0xC080));
}

TEST_F(SampleChannelTest, ReaderAddressWrapsToEightThousand) {
    unit.WriteRegister(kControl, 0x0F);
    unit.WriteRegister(kAddress, 0xFF);  // $FFC0
    unit.WriteRegister(kLength, 0x04);   // 65 bytes
    unit.WriteRegister(kStatus, kStart);
    for (int i = 0; i < 65; ++i) Fetch();
    EXPECT_EQ(addresses[0], 0xFFC0);
    EXPECT_EQ(addresses[63], 0xFFFF);
    EXPECT_EQ(addresses[64], 0x8000);
}

TEST_F(SampleChannelTest, OutputUnitStepsTheLevelByTwoWithinItsRange) {
    struct Case {
        uint8_t level;
        uint8_t byte;
        uint8_t after;  // after the byte's 8 bits
    };
    const Case cases[] = {
        {64, 0xFF, 80},   {64, 0x00, 48}, {64, 0x55, 64},    {64, 0x0F, 64},
        {120, 0xFF, 126}, {7, 0x00, 1},   {0xFF, 0x01, 113},  // $4011 keeps 7 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.level) << " " << int(c.byte));
        PowerOn();
        unit.WriteRegister(kLevel, c.level);
        EXPECT_EQ(unit.DmcOutputLevel(), c.level & 0x7F);
        unit.WriteRegister(kStatus, kStart);
        Fetch(c.byte);
        // The byte moves to the shift register when the running output cycle ends; its bits
        // play on the next 8 clocks.
        while (unit.State.SampleBufferFull) unit.RunTo(unit.Cycles() + 1);
        EXPECT_EQ(unit.DmcOutputLevel(), c.level & 0x7F);
        unit.RunTo(unit.Cycles() + 8 * 428);
        EXPECT_EQ(unit.DmcOutputLevel(), c.after);
    }
}

}  // namespace
