#include "cartridge/mapper.h"

#include "tests/cartridge/cartridge_fixture.h"

TEST(MapperFramework, DefaultMapLayouts) {
    struct Case {
        int prgCount;
        int chrCount;
        PrgUnits prg;
        ChrUnits chr;
    };
    const Case cases[] = {
        {1, 1, {0, 1, 0, 1}, ChrFrom(0)},  // one program bank shows in both halves
        {2, 0, {0, 1, 2, 3}, kChrRam},
        {8, 2, {0, 1, 14, 15}, ChrFrom(0)},
        {255, 255, {0, 1, 508, 509}, ChrFrom(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.prgCount << " x 16 KB, " << c.chrCount << " x 8 KB");
        TestMachine t;
        InstallCartridge(t.machine, c.prgCount, c.chrCount);
        DefaultMap(t.machine);
        EXPECT_EQ(t.machine.Mapper.LastPrgBank, c.prgCount - 1);
        EXPECT_EQ(PrgWindows(t.machine), c.prg);
        EXPECT_EQ(ChrWindows(t.machine), c.chr);
    }
}

TEST(MapperFramework, CharacterRamIsReadByPatternFetches) {
    TestMachine t;
    InstallCartridge(t.machine, 1, 0);
    DefaultMap(t.machine);
    t.machine.VideoRam[0x0123] = 0x5A;
    t.machine.VideoRam[0x1FFF] = 0xA5;
    EXPECT_EQ(t.machine.PatternByte(0x0123), 0x5A);
    EXPECT_EQ(t.machine.PatternByte(0x1FFF), 0xA5);
}

TEST(MapperFramework, BanksInsideTheImageMapExactlyAndOthersWrap) {
    using Switch = void (*)(Machine&, uint16_t, uint8_t);
    struct Case {
        const char* name;
        int prgCount;
        int chrCount;
        Switch primitive;
        uint16_t address;
        uint8_t bank;
        PrgUnits prg;
        ChrUnits chr;
    };
    // DefaultMap first: 3 program banks give {0, 1, 4, 5}; 3 character banks give units 0-7.
    const Case cases[] = {
        {"16 KB bank 3 of 8 at $C000", 8, 3, SwitchPrg16k, 0xC000, 3, {0, 1, 6, 7}, ChrFrom(0)},
        {"8 KB bank 5 of 6", 3, 3, SwitchPrg8k, 0xA000, 5, {0, 5, 4, 5}, ChrFrom(0)},
        {"8 KB bank 6 of 6 wraps to 0", 3, 3, SwitchPrg8k, 0xE000, 6, {0, 1, 4, 0}, ChrFrom(0)},
        {"8 KB bank 255 of 6 wraps to 3", 3, 3, SwitchPrg8k, 0x8000, 255, {3, 1, 4, 5}, ChrFrom(0)},
        {"16 KB bank 3 of 3 wraps to 0", 3, 3, SwitchPrg16k, 0x8000, 3, {0, 1, 4, 5}, ChrFrom(0)},
        {"32 KB bank 5 of 1 (48 KB image) wraps to 0",
         3,
         3,
         SwitchPrg32k,
         0x8000,
         5,
         {0, 1, 2, 3},
         ChrFrom(0)},
        {"32 KB bank on a 16 KB image repeats it",
         1,
         3,
         SwitchPrg32k,
         0x8000,
         1,
         {0, 1, 0, 1},
         ChrFrom(0)},
        {"1 KB bank 23 of 24", 3, 3, SwitchChr1k, 0x0400, 23, {0, 1, 4, 5}, ChrFrom(0, {{1, 23}})},
        {"1 KB bank 200 of 24 wraps to 8",
         3,
         3,
         SwitchChr1k,
         0x1C00,
         200,
         {0, 1, 4, 5},
         ChrFrom(0, {{7, 8}})},
        {"4 KB bank 8 of 6 wraps to 2",
         3,
         3,
         SwitchChr4k,
         0x1000,
         8,
         {0, 1, 4, 5},
         ChrFrom(0, {{4, 8}, {5, 9}, {6, 10}, {7, 11}})},
        {"4 KB bank 5 of 6",
         3,
         3,
         SwitchChr4k,
         0x0000,
         5,
         {0, 1, 4, 5},
         ChrFrom(20, {{4, 4}, {5, 5}, {6, 6}, {7, 7}})},
        {"8 KB bank 4 of 3 wraps to 1", 3, 3, SwitchChr8k, 0x0000, 4, {0, 1, 4, 5}, Chr8k(1)},
        {"8 KB bank 2 of 3", 3, 3, SwitchChr8k, 0x0000, 2, {0, 1, 4, 5}, Chr8k(2)},
        {"character switch without character ROM keeps the RAM",
         3,
         0,
         SwitchChr1k,
         0x0800,
         9,
         {0, 1, 4, 5},
         kChrRam},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestMachine t;
        InstallCartridge(t.machine, c.prgCount, c.chrCount);
        DefaultMap(t.machine);
        c.primitive(t.machine, c.address, c.bank);
        EXPECT_EQ(PrgWindows(t.machine), c.prg);
        EXPECT_EQ(ChrWindows(t.machine), c.chr);
    }
}

TEST(MapperFramework, CharacterSwitchWithoutRomFillsEmptyWindowsWithRam) {
    TestMachine t;
    InstallCartridge(t.machine, 1, 0);
    SwitchChr8k(t.machine, 0x0000, 4);
    EXPECT_EQ(ChrWindows(t.machine), kChrRam);
}

TEST(MapperFramework, SetMirroring) {
    TestMachine t;
    SetMirroring(t.machine, 1);
    EXPECT_EQ(t.machine.Mirroring, 1);
    EXPECT_EQ(t.machine.MirrorMask, 2048);
    SetMirroring(t.machine, 0);
    EXPECT_EQ(t.machine.Mirroring, 0);
    EXPECT_EQ(t.machine.MirrorMask, 1024);
}

TEST(MapperFramework, EverySupportedNumberIsAcceptedAndMapsInsideTheImage) {
    for (int number : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 15, 16, 17, 18, 19, 21, 22, 33, 34}) {
        for (int chrCount : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "mapper " << number << ", CHR " << chrCount);
            TestMachine t;
            InstallCartridge(t.machine, 1, chrCount);
            ASSERT_TRUE(SetupMapper(t.machine, number));
            // Hostile writes everywhere in the ROM range never leave the images.
            for (uint32_t a = 0x8000; a <= 0xFFFF; a += 0x3FF) {
                t.machine.BusWrite(static_cast<uint16_t>(a), static_cast<uint8_t>(a * 7));
                t.machine.BusWrite(static_cast<uint16_t>(0x8000 | (a & 0xF00F)), 0xFF);
            }
            for (int w = 0; w < 4; ++w) EXPECT_NE(PrgUnit(t.machine, 4 + w), -1) << "window " << w;
            for (int w = 0; w < 8; ++w) {
                EXPECT_NE(ChrUnit(t.machine, w), -1) << "pattern window " << w;
                if (chrCount == 0) {
                    EXPECT_EQ(ChrUnit(t.machine, w), -2);
                }
            }
        }
    }
}

TEST(MapperFramework, UnsupportedNumbersAreRefused) {
    for (int number : {12, 13, 14, 20, 23, 24, 32, 35, 64, 255, -1}) {
        SCOPED_TRACE(number);
        TestMachine t;
        InstallCartridge(t.machine, 2, 1);
        ASSERT_TRUE(SetupMapper(t.machine, 2));
        const MapperWriteProc before = t.machine.Mapper.MapperWrite;
        InstallCartridge(t.machine, 2, 1);
        std::fill(std::begin(t.machine.CpuPages), std::end(t.machine.CpuPages), nullptr);
        EXPECT_FALSE(SetupMapper(t.machine, number));
        EXPECT_EQ(t.machine.Mapper.MapperWrite, before);
        EXPECT_EQ(t.machine.CpuPages[4], nullptr);
    }
}
