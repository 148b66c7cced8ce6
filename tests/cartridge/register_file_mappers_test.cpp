#include "tests/cartridge/cartridge_fixture.h"

TEST(RegisterFileMappers, WritesSwitchBanks) {
    // Mostly 8 program banks of 16 KB (8 KB units 0-15) and 16 character banks of 8 KB.
    const PrgUnits first16Last16 = {0, 1, 14, 15};
    const std::vector<MapperCase> cases = {
        {.name = "9 set-up: bank 0 and the last three",
         .mapper = 9,
         .prgCount = 8,
         .chrCount = 16,
         .writes = {},
         .prg = {0, 13, 14, 15},
         .chr = ChrFrom(0)},
        {.name = "9 registers",
         .mapper = 9,
         .prgCount = 8,
         .chrCount = 16,
         .writes = {{0xA123, 3},
                    {0xC000, 2},
                    {0xEFFF, 5},
                    {0xF000, 1},
                    {0xB000, 7},
                    {0x8000, 7},
                    {0xD000, 7}},
         .prg = {3, 13, 14, 15},
         .chr = ChrFrom(8, {{4, 20}, {5, 21}, {6, 22}, {7, 23}}),
         .mirroring = 1,
         .mirrorMask = 2048},
        {.name = "10 registers",
         .mapper = 10,
         .prgCount = 8,
         .chrCount = 16,
         .writes = {{0xA000, 3},
                    {0xB000, 5},
                    {0xC000, 5},
                    {0xD000, 5},
                    {0xE000, 5},
                    {0x8000, 5},
                    {0xF123, 1}},
         .prg = {6, 7, 14, 15},
         .chr = ChrFrom(0),
         .mirroring = 1,
         .mirrorMask = 2048},
        {.name = "16 set-up",
         .mapper = 16,
         .prgCount = 8,
         .chrCount = 16,
         .writes = {},
         .prg = first16Last16,
         .chr = ChrFrom(0)},
        {.name = "16 registers by the low four address bits",
         .mapper = 16,
         .prgCount = 8,
         .chrCount = 16,
         .writes = {{0xFFF8, 2}, {0x8003, 9}, {0xA007, 33}, {0x800B, 5}, {0x8009, 5}, {0x800F, 5}},
         .prg = {4, 5, 14, 15},
         .chr = ChrFrom(0, {{3, 9}, {7, 33}})},
        {.name = "17 ignores the ROM range",
         .mapper = 17,
         .prgCount = 8,
         .chrCount = 16,
         .writes = {{0x8000, 3}, {0xA000, 3}, {0xC000, 3}, {0xFFFF, 3}},
         .prg = first16Last16,
         .chr = ChrFrom(0)},
        {.name = "18 assembles bytes from half-bytes",
         .mapper = 18,
         .prgCount = 32,
         .chrCount = 16,
         .writes = {{0x8000, 0x0A},
                    {0x8001, 0x03},
                    {0x8002, 0xF5},
                    {0x9001, 0x02},
                    {0xA000, 4},
                    {0xA002, 5},
                    {0xA003, 1},
                    {0xE000, 9},
                    {0xE001, 9},
                    {0x8004, 9}},
         .prg = {0x3A, 5, 0x20, 63},
         .chr = ChrFrom(0, {{0, 4}, {1, 0x15}})},
        {.name = "19 registers",
         .mapper = 19,
         .prgCount = 8,
         .chrCount = 32,
         .writes = {{0x8800, 5},
                    {0xB800, 9},
                    {0xE800, 7},
                    {0xE000, 2},
                    {0xF000, 3},
                    {0xF800, 9},
                    {0xC000, 9},
                    {0xD800, 9}},
         .prg = {2, 7, 3, 15},
         .chr = ChrFrom(0, {{1, 5}, {7, 9}})},
        {.name = "21 registers",
         .mapper = 21,
         .prgCount = 8,
         .chrCount = 16,
         .writes = {{0x9000, 4}, {0xB001, 9}, {0xE001, 21}, {0x8000, 3}, {0x9002, 6}, {0xB002, 8}},
         .prg = {3, 4, 14, 15},
         .chr = ChrFrom(0, {{1, 4}, {7, 10}})},
        {.name = "22 set-up and mapper 21's handler",
         .mapper = 22,
         .prgCount = 8,
         .chrCount = 16,
         .writes = {{0xA000, 5}, {0xC000, 6}},
         .prg = {0, 5, 14, 15},
         .chr = ChrFrom(0, {{2, 3}})},
        {.name = "33 registers",
         .mapper = 33,
         .prgCount = 8,
         .chrCount = 32,
         .writes = {{0x8000, 0x45},
                    {0x8001, 0x25},
                    {0x8002, 3},
                    {0x8003, 200},
                    {0xA001, 9},
                    {0xC000, 1},
                    {0x8004, 1}},
         .prg = {5, 5, 14, 15},
         .chr = ChrFrom(0, {{0, 6}, {1, 7}, {2, 144}, {3, 145}, {5, 9}}),
         .mirroring = 1,
         .mirrorMask = 2048},
        {.name = "33 mirroring at $E000",
         .mapper = 33,
         .prgCount = 8,
         .chrCount = 32,
         .writes = {{0xE000, 1}},
         .prg = first16Last16,
         .chr = ChrFrom(0),
         .mirroring = 1,
         .mirrorMask = 2048},
    };
    for (const MapperCase& c : cases) RunMapperCase(c);
}

TEST(RegisterFileMappers, Mapper9CharacterBankReadsTheRightBytes) {
    TestMachine t;
    InstallCartridge(t.machine, 8, 16);
    for (size_t i = 0; i < t.machine.ChrRom.size(); ++i)
        t.machine.ChrRom[i] = static_cast<uint8_t>(i >> 2);
    ASSERT_TRUE(SetupMapper(t.machine, 9));
    t.machine.BusWrite(0xC000, 2);
    EXPECT_EQ(t.machine.PatternByte(0x0000), static_cast<uint8_t>(8192 >> 2));
    EXPECT_EQ(t.machine.PatternByte(0x0400), static_cast<uint8_t>(9216 >> 2));
    EXPECT_EQ(t.machine.PatternByte(0x0FFF), static_cast<uint8_t>(12287 >> 2));
}

TEST(RegisterFileMappers, Mapper18HalvesSurviveTheNextCartridge) {
    TestMachine t;
    InstallCartridge(t.machine, 32, 8);
    ASSERT_TRUE(SetupMapper(t.machine, 18));
    t.machine.BusWrite(0x8001, 0x03);
    InstallCartridge(t.machine, 32, 8);
    ASSERT_TRUE(SetupMapper(t.machine, 18));
    t.machine.BusWrite(0x8000, 0x0A);
    EXPECT_EQ(PrgUnit(t.machine, 4), 0x3A);
}
