#include "cartridge/cartridge.h"
#include "tests/cartridge/cartridge_fixture.h"

TEST(Mmc3, BankSelectAndData) {
    // 16 program banks of 16 KB (8 KB units 0-31; the second-last is 30), 8 character banks.
    const PrgUnits setUp = {0, 1, 0, 31};
    const std::vector<MapperCase> cases = {
        {"set-up", 4, 16, 8, {}, setUp, ChrFrom(0)},
        {"select $06: bank at $8000, second-last at $C000",
         4,
         16,
         8,
         {{0x8000, 0x06}, {0x8001, 5}},
         {5, 1, 30, 31},
         ChrFrom(0)},
        {"select $46: bank at $C000, second-last at $8000",
         4,
         16,
         8,
         {{0x8000, 0x46}, {0x8001, 5}},
         {30, 1, 5, 31},
         ChrFrom(0)},
        {"select $07: bank at $A000",
         4,
         16,
         8,
         {{0x8000, 0x07}, {0x8001, 9}},
         {0, 9, 30, 31},
         ChrFrom(0)},
        {"select $47: bank at $A000, second-last at $8000",
         4,
         16,
         8,
         {{0x8000, 0x47}, {0x8001, 9}},
         {30, 9, 0, 31},
         ChrFrom(0)},
        {"a mode change alone re-maps nothing", 4, 16, 8, {{0x8000, 0x46}}, setUp, ChrFrom(0)},
        {"single program bank: second-last is 0",
         4,
         1,
         8,
         {{0x8000, 0x06}, {0x8001, 1}},
         {1, 1, 0, 1},
         ChrFrom(0)},
        {"slot 0: 2 KB pair from an even bank",
         4,
         16,
         8,
         {{0x8000, 0x00}, {0x8001, 7}},
         setUp,
         ChrFrom(0, {{0, 6}, {1, 7}})},
        {"slot 1", 4, 16, 8, {{0x8000, 0x01}, {0x8001, 11}}, setUp, ChrFrom(0, {{2, 10}, {3, 11}})},
        {"slots 2-5",
         4,
         16,
         8,
         {{0x8000, 2},
          {0x8001, 40},
          {0x8000, 3},
          {0x8001, 41},
          {0x8000, 4},
          {0x8001, 42},
          {0x8000, 5},
          {0x8001, 43}},
         setUp,
         ChrFrom(0, {{4, 40}, {5, 41}, {6, 42}, {7, 43}})},
        {"inversion moves slot 0 to $1000",
         4,
         16,
         8,
         {{0x8000, 0x80}, {0x8001, 7}},
         setUp,
         ChrFrom(0, {{4, 6}, {5, 7}})},
        {"inversion never clears",
         4,
         16,
         8,
         {{0x8000, 0x80}, {0x8001, 7}, {0x8000, 0x02}, {0x8001, 3}},
         setUp,
         ChrFrom(0, {{0, 3}, {4, 6}, {5, 7}})},
        {"$A000 sets mirroring from bit 0", 4, 16, 8, {{0xA000, 0xFF}}, setUp, ChrFrom(0), 1, 2048},
        {"other and interrupt addresses change nothing",
         4,
         16,
         8,
         {{0x8002, 0x06},
          {0x8003, 5},
          {0xA001, 1},
          {0xC000, 1},
          {0xC001, 1},
          {0xE000, 3},
          {0xE001, 1},
          {0x9FFF, 6}},
         setUp,
         ChrFrom(0)},
    };
    for (const MapperCase& c : cases) RunMapperCase(c);
}

TEST(Mmc3, InversionSurvivesTheNextCartridge) {
    TestMachine t;
    InstallCartridge(t.machine, 4, 4);
    ASSERT_TRUE(SetupMapper(t.machine, 4));
    t.machine.BusWrite(0x8000, 0x80);
    DischargeCartridge(t.machine);

    InstallCartridge(t.machine, 4, 4);
    ASSERT_TRUE(SetupMapper(t.machine, 4));
    WriteAll(t.machine, {{0x8000, 0x00}, {0x8001, 9}});
    EXPECT_EQ(ChrWindows(t.machine), ChrFrom(0, {{4, 8}, {5, 9}}));
}
