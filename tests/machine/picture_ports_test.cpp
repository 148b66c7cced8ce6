/*
 * Exercises the picture registers at $2000-$2007 and the sprite DMA port at $4014 through the bus,
 * then compares VideoRam, SpriteRam and the machine's latches with the expected result. SetAddress
 * and WriteVideo position the video address; data then moves through $2007, which advances that
 * address. DummyRead links the tests on data access: while it is set, a read of $2007 returns 0xFF
 * and leaves the address alone, and a data write clears it.
 */
#include <gtest/gtest.h>

#include "tests/support/test_machine.h"

namespace {

class PicturePortsTest : public ::testing::Test, public TestMachine {
protected:
    void SetUp() override { machine.DummyRead = true; }  // as after a reset
};

TEST_F(PicturePortsTest, NameTableWritesAreStoredTwiceUnderTheMirrorMask) {
    struct Case {
        int32_t mask;
        uint16_t address;
        uint16_t twin;
    };
    // The twin is the address with the mask bits flipped: $2C10 ^ 0x400 = $2810, and $2400 ^ 0xC00
    // = $2800.
    const Case cases[] = {
        {0x400, 0x2000, 0x2400}, {0x400, 0x2C10, 0x2810}, {0x800, 0x2000, 0x2800},
        {0x800, 0x27FF, 0x2FFF}, {0xC00, 0x2005, 0x2C05}, {0xC00, 0x2400, 0x2800},
    };
    for (const Case& c : cases) {
        std::fill(std::begin(machine.VideoRam), std::end(machine.VideoRam), 0);
        machine.MirrorMask = c.mask;
        WriteVideo(c.address, {0x41});
        EXPECT_EQ(machine.VideoRam[c.address], 0x41);
        EXPECT_EQ(machine.VideoRam[c.twin], 0x41);
        // Counting over the whole of video RAM rules out a third copy, which is why it is zeroed
        // for each case.
        EXPECT_EQ(std::count(std::begin(machine.VideoRam), std::end(machine.VideoRam), 0x41), 2)
            << "mask " << std::hex << c.mask << " address " << c.address;
    }
}

TEST_F(PicturePortsTest, ChangingTheMirrorMaskDoesNotMoveEarlierBytes) {
    machine.MirrorMask = 0x400;
    WriteVideo(0x2000, {0x11});
    machine.MirrorMask = 0x800;
    WriteVideo(0x2001, {0x22});
    // Mirroring happens at the moment of the write: $2000 went to $2400 under the first mask, and
    // the later mask neither moves that byte nor copies it to $2800.
    EXPECT_EQ(machine.VideoRam[0x2400], 0x11);
    EXPECT_EQ(machine.VideoRam[0x2800], 0x00);
    EXPECT_EQ(machine.VideoRam[0x2401], 0x00);
    EXPECT_EQ(machine.VideoRam[0x2801], 0x22);
}

TEST_F(PicturePortsTest, PatternAndUpperAreasAreNotMirrored) {
    machine.MirrorMask = 0x400;
    WriteVideo(0x0000, {0x01});
    WriteVideo(0x3000, {0x02});
    WriteVideo(0x3F20, {0x03});
    // These are the places where flipping 0x400 would have put a twin, such as $3F20 ^ 0x400 =
    // $3B20. $3F00 is checked as well, to show that $3F20 is not folded onto the palette.
    EXPECT_EQ(machine.VideoRam[0x0400], 0);
    EXPECT_EQ(machine.VideoRam[0x3400], 0);
    EXPECT_EQ(machine.VideoRam[0x3F00], 0);
    EXPECT_EQ(machine.VideoRam[0x3B20], 0);
}

TEST_F(PicturePortsTest, BackdropWriteAt3F10FillsEveryEntryZero) {
    WriteVideo(0x3F10, {0x0F});
    for (uint16_t slot = 0x3F00; slot <= 0x3F1C; slot += 4) {
        EXPECT_EQ(machine.VideoRam[slot], 0x0F) << std::hex << slot;
    }
    EXPECT_EQ(machine.VideoRam[0x3F11], 0);
    // The spread works in one direction only: a write to $3F00 changes just its own byte.
    WriteVideo(0x3F00, {0x30});
    EXPECT_EQ(machine.VideoRam[0x3F00], 0x30);
    EXPECT_EQ(machine.VideoRam[0x3F04], 0x0F);
    EXPECT_EQ(machine.VideoRam[0x3F10], 0x0F);
}

TEST_F(PicturePortsTest, DataReadsStartWithOneDummyAndHaveNoDelay) {
    // Each byte names its own address, so 0x81 can only come from $3F01 and 0xA1 from $3F21.
    for (int i = 0; i < 0x40; ++i) machine.VideoRam[0x3F00 + i] = static_cast<uint8_t>(0x80 + i);
    SetAddress(0x3F00);
    EXPECT_EQ(machine.BusRead(0x2007), 0xFF);
    EXPECT_EQ(machine.BusRead(0x2007), 0x80);
    EXPECT_EQ(machine.BusRead(0x2007), 0x81);

    // Step 32, and an address above $3FFF is folded when it is used.
    machine.BusWrite(0x2000, 0x04);
    SetAddress(0x7F01);
    EXPECT_EQ(machine.BusRead(0x2007), 0xFF);
    EXPECT_EQ(machine.VramAddress, 0x7F01);  // the dummy read neither masks nor advances
    EXPECT_EQ(machine.BusRead(0x2007), 0x81);
    EXPECT_EQ(machine.BusRead(0x2007), 0xA1);
    // The first real read folds $7F01 to $3F01 and adds 32, giving $3F21; the second ends at
    // $3F41.
    EXPECT_EQ(machine.VramAddress, 0x3F41);
}

TEST_F(PicturePortsTest, PatternReadsGoThroughThePatternPages) {
    std::vector<uint8_t> chr(0x2000);
    chr[0x1234] = 0x5A;
    // Eight pages of 0x400 bytes cover the pattern area, so $1234 is offset 0x234 of page 4.
    // VideoRam holds a different byte at that address to expose a read from the wrong store.
    for (int i = 0; i < 8; ++i) machine.PpuPages[i] = chr.data() + 0x400 * i;
    machine.VideoRam[0x1234] = 0x11;
    SetAddress(0x1234);
    machine.BusRead(0x2007);
    EXPECT_EQ(machine.BusRead(0x2007), 0x5A);

    for (uint8_t*& page : machine.PpuPages) page = nullptr;  // no cartridge
    SetAddress(0x0000);
    machine.BusRead(0x2007);
    EXPECT_EQ(machine.BusRead(0x2007), 0xFF);
}

TEST_F(PicturePortsTest, ReadAfterAWriteIsNeverADummy) {
    machine.VideoRam[0x2101] = 0x77;
    WriteVideo(0x2100, {0x01});
    // The data write moved the address on to $2101 and cleared the dummy flag, so the first read
    // already delivers.
    EXPECT_EQ(machine.BusRead(0x2007), 0x77);
}

TEST_F(PicturePortsTest, WriteProtectDropsDataWritesUntilCleared) {
    SetAddress(0x2000);
    machine.BusWrite(0x2002, 0x12);
    machine.BusWrite(0x2007, 0xAA);
    machine.BusWrite(0x2007, 0xBB);
    EXPECT_EQ(machine.VideoRam[0x2000], 0);
    // Dropped writes do not advance the address, so the first write after unprotecting still lands
    // on $2000.
    EXPECT_EQ(machine.VramAddress, 0x2000);
    EXPECT_FALSE(machine.DummyRead);  // a dropped write still counts as a write

    machine.BusWrite(0x2002, 0x00);
    machine.BusWrite(0x2007, 0xCC);
    EXPECT_EQ(machine.VideoRam[0x2000], 0xCC);
    EXPECT_EQ(machine.VramAddress, 0x2001);
}

TEST_F(PicturePortsTest, AddressRegisterShiftsWithoutAToggle) {
    machine.BusWrite(0x2006, 0x12);
    machine.BusWrite(0x2006, 0x34);
    EXPECT_EQ(machine.VramAddress, 0x1234);
    // Each write shifts the old low byte up and puts the new byte below it, so a third write turns
    // $1234 into $3456.
    machine.BusWrite(0x2006, 0x56);
    EXPECT_EQ(machine.VramAddress, 0x3456);
    // The scroll toggle is separate.
    machine.BusWrite(0x2005, 0x10);
    machine.BusWrite(0x2006, 0x20);
    EXPECT_TRUE(machine.ScrollToggle);
}

TEST_F(PicturePortsTest, ScrollWritesAlternateAndDropTallVerticalValues) {
    machine.PendingScrollY = 0x40;
    machine.BusWrite(0x2005, 0x10);
    // 0xF0 is 240, one more than the 239 accepted below. The value is dropped, yet the write still
    // flips the toggle, so the next write is horizontal again.
    machine.BusWrite(0x2005, 0xF0);
    EXPECT_EQ(machine.PendingScrollX, 0x10);
    EXPECT_EQ(machine.PendingScrollY, 0x40);
    EXPECT_FALSE(machine.ScrollToggle);
    EXPECT_TRUE(machine.ScrollChanged);

    machine.BusWrite(0x2005, 0x18);
    machine.BusRead(0x2002);  // does not reset the toggle
    machine.BusWrite(0x2005, 239);
    EXPECT_EQ(machine.PendingScrollX, 0x18);
    EXPECT_EQ(machine.PendingScrollY, 239);
    // Taken over only by the line clock.
    EXPECT_EQ(machine.ScrollX, 0);
    EXPECT_EQ(machine.ScrollY, 0);
}

TEST_F(PicturePortsTest, StatusReadClearsOnlyTheTimingFlags) {
    machine.PpuStatus = 0xC0;
    EXPECT_EQ(machine.BusRead(0x2002), 0xC0);
    EXPECT_EQ(machine.BusRead(0x2002), 0x00);
    machine.BusWrite(0x2002, 0xFF);
    EXPECT_EQ(machine.BusRead(0x2002), 0xFF);
    // The read cleared only bits 7 and 6: 0xFF becomes 0x3F.
    EXPECT_EQ(machine.PpuStatus, 0x3F);
}

TEST_F(PicturePortsTest, SpriteDataPortFillsSpriteRamAndWraps) {
    machine.BusWrite(0x2003, 0);
    // 256 writes bring the 8-bit sprite address back to 0, with the values descending so that
    // position and content differ.
    for (int i = 0; i < 256; ++i) machine.BusWrite(0x2004, static_cast<uint8_t>(255 - i));
    EXPECT_EQ(machine.SpriteAddress, 0);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(machine.SpriteRam[i], 255 - i);
    machine.BusWrite(0x2003, 0xFF);
    machine.BusWrite(0x2004, 0x01);
    machine.BusWrite(0x2004, 0x02);
    EXPECT_EQ(machine.SpriteRam[0xFF], 0x01);
    EXPECT_EQ(machine.SpriteRam[0x00], 0x02);
}

TEST_F(PicturePortsTest, SpriteDmaCopiesAWholePageFromRamOrRom) {
    // Adding 16 per page gives each RAM page its own pattern: page 2 starts at 0x20 and page 7 at
    // 0x70. The ROM page counts down instead, so the comparison can tell the sources apart.
    for (int i = 0; i < 0x800; ++i) machine.WorkRam[i] = static_cast<uint8_t>(i / 256 * 16 + i);
    for (int i = 0; i < 0x100; ++i) rom[0x4000 + i] = static_cast<uint8_t>(0xFF - i);
    struct Case {
        uint8_t page;
        const uint8_t* source;
    };
    const Case cases[] = {
        {0x02, machine.WorkRam + 0x200},  // plain RAM page
        {0x0A, machine.WorkRam + 0x200},  // RAM mirror
        {0x7F, machine.WorkRam + 0x700},  // not RAM, but still taken modulo 8
        {0xC0, rom.data() + 0x4000},      // program ROM at $C000
    };
    for (const Case& c : cases) {
        std::fill(std::begin(machine.SpriteRam), std::end(machine.SpriteRam), 0x5C);
        // A nonzero sprite address shows that the copy starts at SpriteRam[0] regardless and
        // leaves the address as it was.
        machine.SpriteAddress = 0x40;
        machine.BusWrite(0x4014, c.page);
        EXPECT_TRUE(
            std::equal(std::begin(machine.SpriteRam), std::end(machine.SpriteRam), c.source))
            << "page " << std::hex << int{c.page};
        EXPECT_EQ(machine.SpriteAddress, 0x40);
    }
}

TEST_F(PicturePortsTest, SpriteDmaFromAnUnmappedPageChangesNothing) {
    // Slot 6 is the one behind $C000, as 0xC000 / 0x2000 = 6. With it empty, all 256 filler bytes
    // must survive.
    machine.CpuPages[6] = nullptr;
    std::fill(std::begin(machine.SpriteRam), std::end(machine.SpriteRam), 0x5C);
    machine.BusWrite(0x4014, 0xC0);
    EXPECT_EQ(std::count(std::begin(machine.SpriteRam), std::end(machine.SpriteRam), 0x5C), 256);
}

}  // namespace
