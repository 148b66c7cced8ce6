// The picture unit's ports: the loopy v/t/x/w registers, the $2007 read buffer and palette, OAM
// through $2003/$2004, the decaying open bus and the writes a reset ignores.
#include <gtest/gtest.h>

#include "picture_board.h"

namespace {

struct LoopyWrite {
    uint16_t Port;  // 0, 2 (a read), 5 or 6
    uint8_t Value;
};

struct LoopyCase {
    const char* Name;
    std::vector<LoopyWrite> Writes;
    uint16_t T;
    uint16_t V;
    uint8_t FineX;
    bool W;
};

TEST(PictureRegisters, WritesMoveTheLoopyRegistersAsTheHardwareDoes) {
    const LoopyCase cases[] = {
        {"$2000 sets the name table bits of t", {{0, 0x03}}, 0x0C00, 0x0000, 0, false},
        {"$2005 first write: coarse X and fine X", {{5, 0x7D}}, 0x000F, 0x0000, 5, true},
        {"$2005 second write: coarse and fine Y", {{5, 0x7D}, {5, 0x5E}}, 0x616F, 0x0000, 5, false},
        {"$2006 first write keeps 6 bits and clears bit 14", {{6, 0xFF}}, 0x3F00, 0x0000, 0, true},
        {"$2006 second write copies t to v",
         {{0, 0x00}, {5, 0x7D}, {5, 0x5E}, {6, 0x3D}, {6, 0xF0}},
         0x3DF0,
         0x3DF0,
         5,
         false},
        {"reading $2002 resets the toggle",
         {{5, 0x7D}, {2, 0}, {5, 0x5E}},
         0x000B,
         0x0000,
         6,
         true},
        {"$2000 after $2006 changes t, not v",
         {{6, 0x21}, {6, 0x08}, {0, 0x02}},
         0x2908,
         0x2108,
         0,
         false},
    };
    for (const LoopyCase& c : cases) {
        PictureBoard board;
        board.Settle();
        for (const LoopyWrite& write : c.Writes) {
            if (write.Port == 2) {
                board.Read(2);
            } else {
                board.Write(write.Port, write.Value);
            }
        }
        EXPECT_EQ(board.Unit.State.T, c.T) << c.Name;
        EXPECT_EQ(board.Unit.State.V, c.V) << c.Name;
        EXPECT_EQ(board.Unit.State.FineX, c.FineX) << c.Name;
        EXPECT_EQ(board.Unit.State.W, c.W) << c.Name;
    }
}

TEST(PictureRegisters, ReadsAreBufferedExceptPaletteReadsWhichFillTheBufferFromBeneath) {
    PictureBoard board;
    board.Settle();
    board.Poke(0x2400, 0x11);
    board.Poke(0x2401, 0x22);
    board.Poke(0x2F00, 0x5A);  // beneath $3F00
    board.Poke(0x3F00, 0x2C);

    board.SetAddress(0x2400);
    board.Read(7);  // the stale buffer
    EXPECT_EQ(board.Read(7), 0x11);
    EXPECT_EQ(board.Read(7), 0x22);

    board.SetAddress(0x3F00);
    EXPECT_EQ(board.Read(7) & 0x3F, 0x2C);  // at once
    board.SetAddress(0x2000);
    EXPECT_EQ(board.Read(7), 0x5A);  // the buffer took the name table byte under $3F00

    // $3000-$3EFF mirror the name tables; the 32-step increment.
    board.Write(0, 0x04);
    board.SetAddress(0x3400);
    board.Read(7);
    EXPECT_EQ(board.Read(7), 0x11);
    EXPECT_EQ(board.Unit.State.V, 0x3440);
}

TEST(PictureRegisters, DataAccessWhileRenderingStepsCoarseXAndYInsteadOfTheIncrement) {
    PictureBoard board;
    board.Settle();
    board.Write(0, 0x04);  // +32 would apply outside rendering
    board.Write(1, 0x08);
    board.RunUntil(10, 260);  // after the horizontal copy, before the next line's fetches
    const uint16_t v = board.Unit.State.V;
    board.Read(7);
    const uint16_t coarseX = static_cast<uint16_t>(((v & 0x1F) + 1) & 0x1F);
    const uint16_t expected =
        static_cast<uint16_t>((v & ~0x701F) | coarseX | ((v & 0x7000) + 0x1000));
    EXPECT_EQ(board.Unit.State.V, expected);
}

TEST(PictureRegisters, PaletteMirrorsAndWidth) {
    PictureBoard board;
    board.Settle();
    for (int i = 0; i < 32; ++i)
        board.Poke(static_cast<uint16_t>(0x3F00 + i), static_cast<uint8_t>(i));
    // $3F10/$3F14/$3F18/$3F1C are $3F00/$3F04/$3F08/$3F0C: the later writes won.
    for (int i : {0x00, 0x04, 0x08, 0x0C}) {
        EXPECT_EQ(board.Unit.PeekMemory(static_cast<uint16_t>(0x3F00 + i)), 0x10 + i);
    }
    EXPECT_EQ(board.Unit.PeekMemory(0x3F01), 0x01);
    EXPECT_EQ(board.Unit.PeekMemory(0x3F11), 0x11);
    EXPECT_EQ(board.Unit.PeekMemory(0x3FE5), 0x05);  // $3F20-$3FFF repeat the 32 entries

    // Six bits are stored; the top two of a read come from the open bus.
    board.Poke(0x3F05, 0xFF);
    board.Write(0, 0x80);  // latch $80, control back to +1 steps below
    board.SetAddress(0x3F05);
    board.Write(3, 0xC0);  // latch $C0
    EXPECT_EQ(board.Read(7), 0xFF);
    // Greyscale applies to reads too.
    board.Write(1, 0x01);
    board.SetAddress(0x3F05);
    EXPECT_EQ(board.Read(7) & 0x3F, 0x30);
}

TEST(PictureRegisters, OamPortIncrementsOnWritesOnlyAndMasksAttributeBits) {
    PictureBoard board;
    board.Settle();
    board.Write(3, 0x10);
    for (int value : {0xA1, 0xB2, 0xFF, 0xD4}) board.Write(4, static_cast<uint8_t>(value));
    EXPECT_EQ(board.Unit.State.OamAddress, 0x14);
    board.Write(3, 0x12);
    EXPECT_EQ(board.Read(4), 0xE3);  // attribute bits 2-4 do not exist
    EXPECT_EQ(board.Read(4), 0xE3);  // a read does not step the address
    board.Write(3, 0x13);
    EXPECT_EQ(board.Read(4), 0xD4);
}

TEST(PictureRegisters, OamPortShowsFfWhileSecondaryOamIsCleared) {
    PictureBoard board;
    board.Settle();
    board.Oam[0] = 0x40;
    board.Write(1, 0x18);
    board.RunUntil(10, 30);
    EXPECT_EQ(board.Read(4), 0xFF);
    // During the fetches the port shows secondary OAM; sprite 0 (Y=$40) is not on line 10, so the
    // first slot holds the last sprite's Y and $FF after it.
    board.RunUntil(10, 258);
    EXPECT_EQ(board.Read(4), 0x00);
    board.RunUntil(10, 259);
    EXPECT_EQ(board.Read(4), 0xFF);
}

TEST(PictureRegisters, OpenBusHoldsTheLastWriteAndEachBitDecaysUnlessRefreshed) {
    PictureBoard board;
    board.Settle();
    board.Write(0, 0x00);  // NMI off for the rest
    board.Write(3, 0xFF);
    EXPECT_EQ(board.Read(0), 0xFF);
    EXPECT_EQ(board.Read(5), 0xFF);  // reading a write-only port refreshes nothing

    const uint64_t written = board.Unit.Dots();
    board.Unit.RunTo(written + PictureUnit::kOpenBusDecayDots / 2);
    // $2002 drives bits 5-7 (all 0 now), refreshing them to 0; bits 0-4 are open bus.
    board.Unit.State.Status = 0;
    EXPECT_EQ(board.Read(2), 0x1F);
    board.Unit.RunTo(written + PictureUnit::kOpenBusDecayDots - 1);
    EXPECT_EQ(board.Read(1), 0x1F);
    board.Unit.RunTo(written + PictureUnit::kOpenBusDecayDots);
    EXPECT_EQ(board.Read(1), 0x00);

    // A palette read drives bits 0-5 only; bits 6-7 go on decaying from the last write.
    board.Poke(0x3F01, 0x3F);
    board.SetAddress(0x3F01);
    board.Write(2, 0xFF);
    board.Unit.RunTo(board.Unit.Dots() + PictureUnit::kOpenBusDecayDots - 5);
    EXPECT_EQ(board.Read(7), 0xFF);
    board.Unit.RunTo(board.Unit.Dots() + 10);
    EXPECT_EQ(board.Read(0), 0x3F);
}

TEST(PictureRegisters, ResetIgnoresControlMaskScrollAndAddressWritesUntilVblankEnds) {
    PictureBoard board;
    board.Settle();
    board.Write(0, 0x80);
    board.SetAddress(0x2345);
    board.Write(1, 0x1E);
    board.Unit.Reset();
    EXPECT_EQ(board.Unit.State.Control, 0);
    EXPECT_EQ(board.Unit.State.Mask, 0);
    EXPECT_EQ(board.Unit.State.V, 0x2345);  // v survives a reset
    EXPECT_EQ(board.Unit.Line(), 0);

    board.Write(0, 0x80);
    board.Write(5, 0x12);
    board.Write(6, 0x21);
    EXPECT_EQ(board.Unit.State.Control, 0);
    EXPECT_EQ(board.Unit.State.T, 0);
    EXPECT_FALSE(board.Unit.State.W);
    board.Write(3, 0x44);  // OAMADDR and $2007 work at once
    EXPECT_EQ(board.Unit.State.OamAddress, 0x44);

    board.RunUntil(261, 1);
    board.Write(0, 0x80);
    EXPECT_EQ(board.Unit.State.Control, 0);
    board.RunUntil(261, 2);
    board.Write(0, 0x80);
    EXPECT_EQ(board.Unit.State.Control, 0x80);
}

}  // namespace
