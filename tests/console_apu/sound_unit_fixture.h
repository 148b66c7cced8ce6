// A powered-on sound unit and the few moves the tests make with it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "console_apu/sound_unit.h"

class SoundUnitTest : public ::testing::Test {
protected:
    void SetUp() override { unit.PowerOn(); }

    void WriteAt(uint64_t cycle, uint16_t address, uint8_t value) {
        unit.RunTo(cycle);
        unit.WriteRegister(address, value);
    }
    uint8_t ReadAt(uint64_t cycle) {
        unit.RunTo(cycle);
        return unit.ReadStatus();
    }
    // Steps cycle by cycle until a sample fetch is due (at most `limit` cycles) and returns the
    // cycle, or kNoCycle.
    uint64_t RunToFetch(uint64_t limit) {
        for (uint64_t cycle = unit.Cycles(); cycle <= limit; ++cycle) {
            unit.RunTo(cycle);
            if (unit.DmcFetchDue()) return cycle;
        }
        return kNoCycle;
    }

    SoundUnit unit;
};
