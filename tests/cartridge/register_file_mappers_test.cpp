#include "tests/cartridge/cartridge_fixture.h"

TEST(RegisterFileMappers, WritesSwitchBanks) {
    // Mostly 8 program banks of 16 KB (8 KB units 0-15) and 16 character banks of 8 KB.
    const PrgUnits first16Last16 = {0, 1, 14, 15};
    const std::vector<MapperCase> cases = {
        {"9 set-up: bank 0 and the last three", 9, 8, 16, {}, {0, 13, 14, 15}, ChrFrom(0)},
        {"9 registers",
         9,
         8,
         16,
         {{0xA123, 3},
          {0xC000, 2},
          {0xEFFF, 5},
          {0xF000, 1},
          {0xB000, 7},
          {0x8000, 7},
          {0xD000, 7}},
         {3, 13, 14, 15},
         ChrFrom(8, {{4, 20}, {5, 21}, {6, 22}, {7, 23}}),
         1,
         2048},
        {"10 registers",
         10,
         8,
         16,
         {{0xA000, 3},
          {0xB000, 5},
          {0xC000, 5},
          {0xD000, 5},
          {0xE000, 5},
          {0x8000, 5},
          {0xF123, 1}},
         {6, 7, 14, 15},
         ChrFrom(0),
         1,
         2048},
        {"16 set-up", 16, 8, 16, {}, first16Last16, ChrFrom(0)},
        {"16 registers by the low four address bits",
         16,
         8,
         16,
         {{0xFFF8, 2}, {0x8003, 9}, {0xA007, 33}, {0x800B, 5}, {0x8009, 5}, {0x800F, 5}},
         {4, 5, 14, 15},
         ChrFrom(0, {{3, 9}, {7, 33}})},
        {"17 ignores the ROM range",
         17,
         8,
         16,
         {{0x8000, 3}, {0xA000, 3}, {0xC000, 3}, {0xFFFF, 3}},
         first16Last16,
         ChrFrom(0)},
        {"18 assembles bytes from half-bytes",
         18,
         32,
         16,
         {{0x8000, 0x0A},
          {0x8001, 0x03},
          {0x8002, 0xF5},
          {0x9001, 0x02},
          {0xA000, 4},
          {0xA002, 5},
          {0xA003, 1},
          {0xE000, 9},
          {0xE001, 9},
          {0x8004, 9}},
         {0x3A, 5, 0x20, 63},
         ChrFrom(0, {{0, 4}, {1, 0x15}})},
        {"19 registers",
         19,
         8,
         32,
         {{0x8800, 5},
          {0xB800, 9},
          {0xE800, 7},
          {0xE000, 2},
          {0xF000, 3},
          {0xF800, 9},
          {0xC000, 9},
          {0xD800, 9}},
         {2, 7, 3, 15},
         ChrFrom(0, {{1, 5}, {7, 9}})},
        {"21 registers",
         21,
         8,
         16,
         {{0x9000, 4}, {0xB001, 9}, {0xE001, 21}, {0x8000, 3}, {0x9002, 6}, {0xB002, 8}},
         {3, 4, 14, 15},
         ChrFrom(0, {{1, 4}, {7, 10}})},
        {"22 set-up and mapper 21's handler",
         22,
         8,
         16,
         {{0xA000, 5}, {0xC000, 6}},
         {0, 5, 14, 15},
         ChrFrom(0, {{2, 3}})},
        {"33 registers",
         33,
         8,
         32,
         {{0x8000, 0x45},
          {0x8001, 0x25},
          {0x8002, 3},
          {0x8003, 200},
          {0xA001, 9},
          {0xC000, 1},
          {0x8004, 1}},
         {5, 5, 14, 15},
         ChrFrom(0, {{0, 6}, {1, 7}, {2, 144}, {3, 145}, {5, 9}}),
         1,
         2048},
        {"33 mirroring at $E000", 33, 8, 32, {{0xE000, 1}}, first16Last16, ChrFrom(0), 1, 2048},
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
