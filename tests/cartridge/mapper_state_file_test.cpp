// Every mapper's registers and bank windows survive a state: a machine that loads another's
// state shows the same banks and answers the next register writes the same way.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "cartridge/machine_state_file.h"
#include "tests/cartridge/cartridge_fixture.h"

namespace {

// Register addresses of all the mappers, for writes that reach each mapper's registers.
constexpr uint16_t kRegisters[] = {0x8000, 0x8001, 0x8002, 0x8003, 0x8008, 0x8800, 0x9000, 0x9001,
                                   0xA000, 0xA001, 0xA002, 0xA003, 0xA800, 0xB000, 0xB001, 0xC000,
                                   0xC001, 0xD000, 0xD001, 0xE000, 0xE001, 0xE800, 0xF000, 0xFFFF};

// A reproducible run of register writes with values from a small generator.
std::vector<Write> Writes(uint32_t seed, int count) {
    std::vector<Write> writes;
    for (int i = 0; i < count; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const uint16_t address = kRegisters[(seed >> 8) % std::size(kRegisters)];
        // Bit 7 mostly clear, so serial registers (MMC1) are often left half-written.
        const auto value = static_cast<uint8_t>((seed >> 24) & ((seed & 0x700) ? 0x7F : 0xFF));
        writes.push_back({address, value});
    }
    return writes;
}

struct MapperRow {
    int mapper;
    int prgCount;
    int chrCount;  // 0: character RAM
};

// A cartridge of that mapper after some writes, at the line where states are taken.
void Prepare(Machine& m, const MapperRow& row, uint32_t seed) {
    InstallCartridge(m, row.prgCount, row.chrCount);
    ASSERT_TRUE(SetupMapper(m, row.mapper));
    m.CurrentLine = kVblankLine;
    m.Cpu.CyclesLeft = m.Cpu.LineBudget;  // as a load outside a run loop leaves it
    WriteAll(m, Writes(seed, 40 + static_cast<int>(seed)));  // serial writes left unfinished
}

TEST(MapperStateFile, EveryMapperRoundTripsItsRegistersAndWindows) {
    const MapperRow rows[] = {
        {.mapper = 0, .prgCount = 2, .chrCount = 1},
        {.mapper = 1, .prgCount = 8, .chrCount = 8},
        {.mapper = 1, .prgCount = 8, .chrCount = 0},
        {.mapper = 2, .prgCount = 8, .chrCount = 0},
        {.mapper = 3, .prgCount = 2, .chrCount = 4},
        {.mapper = 4, .prgCount = 8, .chrCount = 16},
        {.mapper = 5, .prgCount = 2, .chrCount = 1},
        {.mapper = 6, .prgCount = 2, .chrCount = 1},
        {.mapper = 7, .prgCount = 8, .chrCount = 0},
        {.mapper = 8, .prgCount = 8, .chrCount = 8},
        {.mapper = 9, .prgCount = 8, .chrCount = 16},
        {.mapper = 10, .prgCount = 8, .chrCount = 16},
        {.mapper = 11, .prgCount = 8, .chrCount = 8},
        {.mapper = 15, .prgCount = 8, .chrCount = 0},
        {.mapper = 16, .prgCount = 8, .chrCount = 16},
        {.mapper = 17, .prgCount = 8, .chrCount = 8},
        {.mapper = 18, .prgCount = 8, .chrCount = 16},
        {.mapper = 19, .prgCount = 8, .chrCount = 16},
        {.mapper = 21, .prgCount = 8, .chrCount = 16},
        {.mapper = 22, .prgCount = 8, .chrCount = 16},
        {.mapper = 33, .prgCount = 8, .chrCount = 16},
        {.mapper = 34, .prgCount = 8, .chrCount = 0},
    };
    for (const MapperRow& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << "mapper " << row.mapper << ", " << row.chrCount << " character banks");
        TestMachine saved;
        Prepare(saved.machine, row, 1);
        const auto state = SaveMachineState(saved.machine);
        TestMachine loaded;
        Prepare(loaded.machine, row, 2);
        const StateLoadResult result = LoadMachineState(loaded.machine, state);
        ASSERT_TRUE(result) << result.reason;
        EXPECT_EQ(PrgWindows(loaded.machine), PrgWindows(saved.machine));
        EXPECT_EQ(ChrWindows(loaded.machine), ChrWindows(saved.machine));
        EXPECT_EQ(loaded.machine.MirrorMask, saved.machine.MirrorMask);
        EXPECT_TRUE(SaveMachineState(loaded.machine) == state);

        // Half-finished serial writes and selected slots carry on alike.
        for (const Write& w : Writes(3, 23)) {
            saved.machine.BusWrite(w.address, w.value);
            loaded.machine.BusWrite(w.address, w.value);
        }
        EXPECT_EQ(PrgWindows(loaded.machine), PrgWindows(saved.machine));
        EXPECT_EQ(ChrWindows(loaded.machine), ChrWindows(saved.machine));
        EXPECT_TRUE(SaveMachineState(loaded.machine) == SaveMachineState(saved.machine));
    }
}

}  // namespace
