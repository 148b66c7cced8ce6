#include "tests/cartridge/cartridge_fixture.h"

namespace {

// Five serial writes of `value`'s low five bits, the first four to `first`, the fifth to `last`.
std::vector<Write> Serial(uint16_t first, uint16_t last, int value) {
    std::vector<Write> writes;
    for (int bit = 0; bit < 5; ++bit) {
        writes.push_back({bit < 4 ? first : last, static_cast<uint8_t>((value >> bit) & 1)});
    }
    return writes;
}
std::vector<Write> Serial(uint16_t address, int value) {
    return Serial(address, address, value);
}

std::vector<Write> Join(std::initializer_list<std::vector<Write>> parts) {
    std::vector<Write> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

const Write kReset{0x8000, 0x80};

}  // namespace

TEST(Mmc1, SerialRegisterWrites) {
    // 8 program banks of 16 KB (8 KB units 0-15), 4 character banks of 8 KB (1 KB units 0-31).
    const std::vector<MapperCase> cases = {
        {.name = "set-up: first and last 16 KB, control 0",
         .mapper = 1,
         .prgCount = 8,
         .chrCount = 4,
         .writes = {},
         .prg = {0, 1, 14, 15},
         .chr = ChrFrom(0)},
        {.name = "program value 3 with control 0 switches 32 KB bank 1",
         .mapper = 1,
         .prgCount = 8,
         .chrCount = 4,
         .writes = Serial(0xE000, 3),
         .prg = {4, 5, 6, 7},
         .chr = ChrFrom(0)},
        {.name = "only bit 0 of each write counts",
         .mapper = 1,
         .prgCount = 8,
         .chrCount = 4,
         .writes = {{0xE000, 0x7F}, {0xE000, 0x03}, {0xE000, 0x7E}, {0xE000, 0x00}, {0xE000, 0x40}},
         .prg = {4, 5, 6, 7},
         .chr = ChrFrom(0)},
        {.name = "reset bit sets 16 KB mode at $8000",
         .mapper = 1,
         .prgCount = 8,
         .chrCount = 4,
         .writes = Join({{kReset}, Serial(0xE000, 5)}),
         .prg = {10, 11, 14, 15},
         .chr = ChrFrom(0)},
        {.name = "reset then five zeros to $9FFF replace the control register",
         .mapper = 1,
         .prgCount = 8,
         .chrCount = 4,
         .writes = Join({{kReset}, Serial(0x9FFF, 0), Serial(0xE000, 3)}),
         .prg = {4, 5, 6, 7},
         .chr = ChrFrom(0),
         .mirroring = 0,
         .mirrorMask = 2048},
        {.name = "reset bit discards collected bits",
         .mapper = 1,
         .prgCount = 8,
         .chrCount = 4,
         .writes = Join({{{0xE000, 1}, {0xE000, 1}, {0xE000, 1}, kReset}, Serial(0xE000, 2)}),
         .prg = {4, 5, 14, 15},
         .chr = ChrFrom(0)},
        {.name = "control $1C: program value 5 switches $8000, $C000 keeps its bank",
         .mapper = 1,
         .prgCount = 8,
         .chrCount = 4,
         .writes = Join({Serial(0x8000, 0x1C), Serial(0xE000, 5)}),
         .prg = {10, 11, 14, 15},
         .chr = ChrFrom(0),
         .mirroring = 0,
         .mirrorMask = 2048},
        {.name = "control $18: program value 5 switches $C000",
         .mapper = 1,
         .prgCount = 8,
         .chrCount = 4,
         .writes = Join({Serial(0x8000, 0x18), Serial(0xE000, 5)}),
         .prg = {0, 1, 10, 11},
         .chr = ChrFrom(0),
         .mirroring = 0,
         .mirrorMask = 2048},
        {.name = "all five program bits count",
         .mapper = 1,
         .prgCount = 32,
         .chrCount = 4,
         .writes = Join({{kReset}, Serial(0xE000, 20)}),
         .prg = {40, 41, 62, 63},
         .chr = ChrFrom(0)},
        {.name = "control 0: character value 7 maps 8 KB bank 3, register 1 does nothing",
         .mapper = 1,
         .prgCount = 8,
         .chrCount = 4,
         .writes = Join({Serial(0xA000, 7), Serial(0xC000, 2)}),
         .prg = {0, 1, 14, 15},
         .chr = ChrFrom(24)},
        {.name = "control $10: two 4 KB character banks",
         .mapper = 1,
         .prgCount = 8,
         .chrCount = 4,
         .writes = Join({Serial(0x8000, 0x10), Serial(0xA000, 5), Serial(0xC000, 2)}),
         .prg = {0, 1, 14, 15},
         .chr = ChrFrom(20, {{4, 8}, {5, 9}, {6, 10}, {7, 11}}),
         .mirroring = 0,
         .mirrorMask = 2048},
        {.name = "the fifth write's address picks the register",
         .mapper = 1,
         .prgCount = 8,
         .chrCount = 4,
         .writes = Join({Serial(0x8000, 0x10), Serial(0x8000, 0xC000, 3)}),
         .prg = {0, 1, 14, 15},
         .chr = ChrFrom(0, {{4, 12}, {5, 13}, {6, 14}, {7, 15}}),
         .mirroring = 0,
         .mirrorMask = 2048},
        {.name = "control $02 mirrors one way whatever the header",
         .mapper = 1,
         .prgCount = 8,
         .chrCount = 4,
         .writes = Serial(0x8000, 0x02),
         .prg = {0, 1, 14, 15},
         .chr = ChrFrom(0),
         .mirroring = 0,
         .mirrorMask = 3072},
        {.name = "control $03 with header mirroring 1",
         .mapper = 1,
         .prgCount = 8,
         .chrCount = 4,
         .writes = Serial(0x8000, 0x03),
         .prg = {0, 1, 14, 15},
         .chr = ChrFrom(0),
         .mirroring = 1,
         .mirrorMask = 3072,
         .flags6 = 1},
        {.name = "control $01 differs from header mirroring 0",
         .mapper = 1,
         .prgCount = 8,
         .chrCount = 4,
         .writes = Serial(0x8000, 0x01),
         .prg = {0, 1, 14, 15},
         .chr = ChrFrom(0),
         .mirroring = 0,
         .mirrorMask = 1024},
        {.name = "control $00 differs from header mirroring 1",
         .mapper = 1,
         .prgCount = 8,
         .chrCount = 4,
         .writes = Serial(0x8000, 0x00),
         .prg = {0, 1, 14, 15},
         .chr = ChrFrom(0),
         .mirroring = 1,
         .mirrorMask = 1024,
         .flags6 = 1},
    };
    for (const MapperCase& c : cases) RunMapperCase(c);
}

TEST(Mmc1, SetUpClearsRegistersAndShiftState) {
    TestMachine t;
    InstallCartridge(t.machine, 8, 4);
    ASSERT_TRUE(SetupMapper(t.machine, 1));
    WriteAll(t.machine, Join({Serial(0x8000, 0x1F), {{0xE000, 1}, {0xE000, 1}}}));
    ASSERT_TRUE(SetupMapper(t.machine, 1));
    EXPECT_EQ(t.machine.Mapper.Mmc1Regs[0], 0);
    EXPECT_EQ(t.machine.Mapper.Mmc1ShiftCount, 0);
    // A fresh five-bit value, not one continuing the two bits written before the set-up.
    WriteAll(t.machine, Serial(0xE000, 3));
    EXPECT_EQ(PrgWindows(t.machine), (PrgUnits{4, 5, 6, 7}));
}
