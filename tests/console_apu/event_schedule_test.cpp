// NextEventCycle and the jumps it allows: a unit caught up only at its events and at register
// accesses must match one stepped every cycle, and nothing the console watches may change
// before the cycle it named.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "console_apu/sound_unit.h"

namespace {

uint8_t MemoryByte(uint16_t address) {
    return uint8_t((address * 37u) ^ (address >> 8));
}

// One random register access (or, rarely, the reset button), the same on both units.
void RandomAccess(std::mt19937& rng, SoundUnit& a, SoundUnit& b) {
    const uint32_t pick = uint32_t(rng() % 100);
    const uint8_t value = uint8_t(rng());
    auto write = [&](uint16_t address, uint8_t v) {
        a.WriteRegister(address, v);
        b.WriteRegister(address, v);
    };
    if (pick < 2) {
        // Rare, or the four-step sequence would seldom reach its interrupt.
        write(0x4017, value & 0xC0);
    } else if (pick < 30) {
        write(0x4015, value & 0x1F);
    } else if (pick < 42) {
        // Mostly fast rates, so that many fetches happen; seldom looping, so that samples end.
        const uint8_t loop = (value & 0x03) == 0 ? 0x40 : 0x00;
        write(0x4010, uint8_t((value & 0x80) | loop | (10 + rng() % 6)));
    } else if (pick < 48) {
        write(0x4013, value & 0x03);
    } else if (pick < 52) {
        write(0x4012, value);
    } else if (pick < 56) {
        write(0x4011, value);
    } else if (pick < 72) {
        write(uint16_t(0x4000 + 4 * (rng() % 4)), value);  // halt bits
    } else if (pick < 80) {
        write(uint16_t(0x4003 + 4 * (rng() % 4)), value);  // length loads
    } else if (pick < 99) {
        EXPECT_EQ(a.ReadStatus(), b.ReadStatus());
    } else {
        a.Reset();
        b.Reset();
    }
}

TEST(EventScheduleTest, JumpingFromEventToEventMatchesSteppingEveryCycle) {
    constexpr uint64_t kCycles = 6'000'000;  // 200 frames
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        SoundUnit stepped;
        SoundUnit jumped;
        stepped.PowerOn();
        jumped.PowerOn();
        uint64_t nextAccess = 1 + rng() % 3000;
        uint64_t nextEvent = jumped.NextEventCycle();
        uint64_t fetchCycle = jumped.DmcFetchCycle();
        bool irq = jumped.IrqOutput();
        int fetches = 0;
        int frameIrqs = 0;
        int sampleIrqs = 0;
        bool frameIrq = false;
        bool sampleIrq = false;
        for (uint64_t cycle = 1; cycle < kCycles; ++cycle) {
            stepped.RunTo(cycle);
            const bool access = cycle == nextAccess;
            const bool sync = access || cycle >= nextEvent;
            if (!sync) {
                ASSERT_EQ(stepped.IrqOutput(), irq)
                    << "IRQ changed before the event, cycle " << cycle;
                ASSERT_FALSE(stepped.DmcFetchDue())
                    << "fetch due before the event, cycle " << cycle;
                continue;
            }
            jumped.RunTo(cycle);
            ASSERT_EQ(stepped.State, jumped.State) << "cycle " << cycle;
            if (stepped.DmcFetchDue()) {
                ASSERT_TRUE(jumped.DmcFetchDue());
                // Named in advance, so that the console can halt the processor in time.
                ASSERT_EQ(fetchCycle, cycle);
                const uint8_t byte = MemoryByte(stepped.DmcFetchAddress());
                stepped.DmcFetchDone(byte);
                jumped.DmcFetchDone(byte);
                ++fetches;
            }
            if (access) {
                RandomAccess(rng, stepped, jumped);
                // Now and then a long quiet stretch, so that far events are predicted too.
                nextAccess = cycle + 1 + rng() % (rng() % 8 == 0 ? 80000 : 2000);
            }
            frameIrqs += jumped.State.FrameIrq && !frameIrq;
            sampleIrqs += jumped.State.SampleIrq && !sampleIrq;
            frameIrq = jumped.State.FrameIrq;
            sampleIrq = jumped.State.SampleIrq;
            irq = jumped.IrqOutput();
            nextEvent = jumped.NextEventCycle();
            fetchCycle = jumped.DmcFetchCycle();
        }
        // The run met the events it is meant to check.
        EXPECT_GT(fetches, 1000);
        EXPECT_GT(frameIrqs, 8);
        EXPECT_GT(sampleIrqs, 8);
    }
}

}  // namespace
