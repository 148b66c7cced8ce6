// Length counters: loads, enables, halt bits, and writes that land on a half-frame clock.
#include "tests/console_apu/sound_unit_fixture.h"

namespace {

constexpr uint16_t kStatus = 0x4015;
constexpr uint64_t kStart = 2;              // of the power-up sequence
constexpr uint64_t kHalf = kStart + 14913;  // its first half frame

struct Channel {
    uint16_t control;  // the register with the halt bit
    uint8_t haltBit;
    uint16_t load;
};
constexpr Channel kChannels[] = {
    {0x4000, 0x20, 0x4003}, {0x4004, 0x20, 0x4007}, {0x4008, 0x80, 0x400B}, {0x400C, 0x20, 0x400F}};

using LengthCounterTest = SoundUnitTest;

TEST_F(LengthCounterTest, LoadsFromTheTableOnlyWhileEnabled) {
    for (int channel = 0; channel < 4; ++channel) {
        SCOPED_TRACE(channel);
        const Channel& c = kChannels[channel];
        const uint8_t bit = uint8_t(1u << channel);
        unit.PowerOn();
        unit.WriteRegister(c.load, 0x08);
        EXPECT_EQ(unit.LengthCounter(channel), 0) << "loaded while disabled";
        unit.WriteRegister(kStatus, bit);
        const struct {
            uint8_t value;
            uint8_t length;
        } loads[] = {{0x00, 10}, {0x08, 254}, {0x18, 2}, {0xC0, 192}, {0xF8, 30}, {0xFF, 30}};
        for (const auto& load : loads) {
            unit.WriteRegister(c.load, load.value);
            EXPECT_EQ(unit.LengthCounter(channel), load.length) << int(load.value);
        }
        EXPECT_EQ(unit.PeekStatus(), bit);
        // Disabling clears the counter; enabling again does not bring it back.
        unit.WriteRegister(kStatus, 0);
        EXPECT_EQ(unit.LengthCounter(channel), 0);
        unit.WriteRegister(kStatus, bit);
        EXPECT_EQ(unit.PeekStatus(), 0);
    }
}

TEST_F(LengthCounterTest, HaltBitStopsTheHalfFrameClock) {
    for (int channel = 0; channel < 4; ++channel) {
        SCOPED_TRACE(channel);
        const Channel& c = kChannels[channel];
        unit.PowerOn();
        unit.WriteRegister(kStatus, 0x0F);
        unit.WriteRegister(c.control, c.haltBit);
        unit.WriteRegister(c.load, 0x18);  // 2
        unit.RunTo(kHalf);
        EXPECT_EQ(unit.LengthCounter(channel), 2);
        unit.WriteRegister(c.control, uint8_t(~c.haltBit));  // every other bit is not the halt
        unit.RunTo(kStart + 29829);
        EXPECT_EQ(unit.LengthCounter(channel), 1);
        unit.RunTo(29830 + kHalf);
        EXPECT_EQ(unit.LengthCounter(channel), 0);
        EXPECT_EQ(unit.PeekStatus() & 0x0F, 0);
    }
}

// A write lands at the end of its cycle, together with a half-frame clock first seen in the
// next cycle; the clock sees the counter and halt bit from before the write.
TEST_F(LengthCounterTest, AWriteInTheCycleBeforeAHalfFrameLandsWithTheClock) {
    struct Case {
        const char* name;
        bool haltedBefore;
        bool loadedBefore;  // the counter at 254 before the half frame
        uint64_t cycle;     // of the write under test
        uint16_t address;
        uint8_t value;
        uint8_t lengthAfter;
    };
    const Case cases[] = {
        {"halt set before", false, true, kHalf - 2, 0x4000, 0x20, 254},
        {"halt set with the clock", false, true, kHalf - 1, 0x4000, 0x20, 253},
        {"halt cleared before", true, true, kHalf - 2, 0x4000, 0x00, 253},
        {"halt cleared with the clock", true, true, kHalf - 1, 0x4000, 0x00, 254},
        {"reload before", false, true, kHalf - 2, 0x4003, 0x18, 1},
        {"reload of a running counter with the clock", false, true, kHalf - 1, 0x4003, 0x18, 253},
        {"reload of a zero counter with the clock", false, false, kHalf - 1, 0x4003, 0x18, 2},
        {"reload after", false, true, kHalf, 0x4003, 0x18, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unit.PowerOn();
        unit.WriteRegister(kStatus, 0x01);
        unit.WriteRegister(0x4000, c.haltedBefore ? 0x20 : 0x00);
        if (c.loadedBefore) unit.WriteRegister(0x4003, 0x08);
        WriteAt(c.cycle, c.address, c.value);
        unit.RunTo(kHalf + 1);
        EXPECT_EQ(unit.LengthCounter(0), c.lengthAfter);
    }
}

}  // namespace
