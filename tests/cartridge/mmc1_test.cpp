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
        {"set-up: first and last 16 KB, control 0", 1, 8, 4, {}, {0, 1, 14, 15}, ChrFrom(0)},
        {"program value 3 with control 0 switches 32 KB bank 1",
         1,
         8,
         4,
         Serial(0xE000, 3),
         {4, 5, 6, 7},
         ChrFrom(0)},
        {"only bit 0 of each write counts",
         1,
         8,
         4,
         {{0xE000, 0x7F}, {0xE000, 0x03}, {0xE000, 0x7E}, {0xE000, 0x00}, {0xE000, 0x40}},
         {4, 5, 6, 7},
         ChrFrom(0)},
        {"reset bit sets 16 KB mode at $8000",
         1,
         8,
         4,
         Join({{kReset}, Serial(0xE000, 5)}),
         {10, 11, 14, 15},
         ChrFrom(0)},
        {"reset then five zeros to $9FFF replace the control register",
         1,
         8,
         4,
         Join({{kReset}, Serial(0x9FFF, 0), Serial(0xE000, 3)}),
         {4, 5, 6, 7},
         ChrFrom(0),
         0,
         2048},
        {"reset bit discards collected bits",
         1,
         8,
         4,
         Join({{{0xE000, 1}, {0xE000, 1}, {0xE000, 1}, kReset}, Serial(0xE000, 2)}),
         {4, 5, 14, 15},
         ChrFrom(0)},
        {"control $1C: program value 5 switches $8000, $C000 keeps its bank",
         1,
         8,
         4,
         Join({Serial(0x8000, 0x1C), Serial(0xE000, 5)}),
         {10, 11, 14, 15},
         ChrFrom(0),
         0,
         2048},
        {"control $18: program value 5 switches $C000",
         1,
         8,
         4,
         Join({Serial(0x8000, 0x18), Serial(0xE000, 5)}),
         {0, 1, 10, 11},
         ChrFrom(0),
         0,
         2048},
        {"all five program bits count",
         1,
         32,
         4,
         Join({{kReset}, Serial(0xE000, 20)}),
         {40, 41, 62, 63},
         ChrFrom(0)},
        {"control 0: character value 7 maps 8 KB bank 3, register 1 does nothing",
         1,
         8,
         4,
         Join({Serial(0xA000, 7), Serial(0xC000, 2)}),
         {0, 1, 14, 15},
         ChrFrom(24)},
        {"control $10: two 4 KB character banks",
         1,
         8,
         4,
         Join({Serial(0x8000, 0x10), Serial(0xA000, 5), Serial(0xC000, 2)}),
         {0, 1, 14, 15},
         ChrFrom(20, {{4, 8}, {5, 9}, {6, 10}, {7, 11}}),
         0,
         2048},
        {"the fifth write's address picks the register",
         1,
         8,
         4,
         Join({Serial(0x8000, 0x10), Serial(0x8000, 0xC000, 3)}),
         {0, 1, 14, 15},
         ChrFrom(0, {{4, 12}, {5, 13}, {6, 14}, {7, 15}}),
         0,
         2048},
        {"control $02 mirrors one way whatever the header",
         1,
         8,
         4,
         Serial(0x8000, 0x02),
         {0, 1, 14, 15},
         ChrFrom(0),
         0,
         3072},
        {"control $03 with header mirroring 1",
         1,
         8,
         4,
         Serial(0x8000, 0x03),
         {0, 1, 14, 15},
         ChrFrom(0),
         1,
         3072,
         1},
        {"control $01 differs from header mirroring 0",
         1,
         8,
         4,
         Serial(0x8000, 0x01),
         {0, 1, 14, 15},
         ChrFrom(0),
         0,
         1024},
        {"control $00 differs from header mirroring 1",
         1,
         8,
         4,
         Serial(0x8000, 0x00),
         {0, 1, 14, 15},
         ChrFrom(0),
         1,
         1024,
         1},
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
