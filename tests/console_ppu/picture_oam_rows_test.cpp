// OAM row copies when rendering is switched on or off in the middle of a rendering line: which
// rows are copied over which at which dots, the window after evaluation that is safe, and the
// 2C07, which copies nothing.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "console_ppu/picture_unit_bits.h"
#include "picture_board.h"

namespace {

using namespace picture_bits;

// Every byte names its own address, except the Y bytes, which are $F0-$FF: no sprite is ever in
// range, so evaluation walks OAM four bytes every two dots and reaches its end at dot 193.
void FillOam(PictureBoard& board) {
    for (int i = 0; i < 256; ++i) board.Oam[i] = static_cast<uint8_t>(i);
    for (int i = 0; i < 256; i += 4) board.Oam[i] = static_cast<uint8_t>(0xF0 | (i >> 2 & 0x0F));
}

struct SwitchCase {
    const char* Name;
    bool TurnOn;         // false: rendering on before, off at the switch
    int Line, Dot;       // the dot the $2001 write lands on
    uint8_t OamAddress;  // written to $2003 just before the switch (switch-on cases)
    int From, To;        // the row copied over another; -1: OAM unchanged
};

// Secondary-OAM rows: the byte cleared at even dots 2-64 is row dot/2 - 1; the free slot during
// evaluation (0 here, nothing is found); the fetched slot's byte at 257-320 (slot 4 phase 1 at
// dot 290 is byte 17); row 0 from 321 on.
const SwitchCase kCases[] = {
    {"off while clearing secondary OAM", false, 10, 10, 0, 4, 0},
    {"off on an odd dot", false, 10, 11, 0, -1, -1},
    {"off during evaluation", false, 10, 100, 0, 0, 8},  // OAMADDR has walked to $44
    {"off after evaluation has finished", false, 10, 200, 0, -1, -1},
    {"off among the sprite fetches", false, 10, 290, 0, 17, 0},
    {"off while prefetching the next line", false, 10, 330, 0, -1, -1},  // both on row 0
    {"off on the pre-render line's fetches", false, 261, 290, 0, 17, 0},
    {"off in vertical blank", false, 250, 100, 0, -1, -1},
    {"on among the sprite fetches", true, 20, 290, 0x48, 9, 17},
    {"on while clearing secondary OAM", true, 20, 64, 0x48, 9, 31},
    {"on on an odd dot", true, 20, 65, 0x48, -1, -1},
    {"on in vertical blank", true, 245, 290, 0x48, -1, -1},
};

TEST(PictureOamRows, SwitchingRenderingCopiesTheRowTheAccessLeaves) {
    for (const SwitchCase& c : kCases) {
        SCOPED_TRACE(c.Name);
        PictureBoard board;
        board.Settle();
        FillOam(board);
        board.Write(3, 0);
        if (!c.TurnOn) board.Write(1, kMaskRendering);
        board.RunUntil(c.Line, c.Dot);
        if (c.TurnOn) board.Write(3, c.OamAddress);
        std::array<uint8_t, 256> expected = board.Oam;
        if (c.From >= 0) std::memcpy(&expected[c.To * 8], &board.Oam[c.From * 8], 8);
        board.Write(1, c.TurnOn ? kMaskRendering : 0);
        EXPECT_EQ(board.Oam, expected);
    }
}

// The secondary-OAM byte of the row goes with it: turning rendering off among the fetches puts
// the fetched slot's byte in secondary OAM's row 0 as well.
TEST(PictureOamRows, TheSecondaryOamByteMovesWithTheRow) {
    PictureBoard board;
    board.Settle();
    FillOam(board);
    board.Oam[4 * 4] = 9;  // sprite 4 on line 10: the first found, so secondary OAM holds it
    board.Write(3, 0);
    board.Write(1, kMaskRendering);
    board.RunUntil(10, 290);  // slot 4, byte 17; secondary OAM has $FF there
    board.Write(1, 0);
    EXPECT_EQ(board.Unit.State.SecondaryOam[0], 0xFF);
    EXPECT_EQ(board.Unit.State.SecondaryOam[17], 0xFF);
    EXPECT_EQ(board.Oam[0], board.Oam[17 * 8]);
}

// The 2C07 copies no rows: neither at a mid-line switch nor when rendering starts with OAMADDR
// past row 0.
TEST(PictureOamRows, ThePalChipCopiesNothing) {
    PictureBoard board;
    board.Unit.Timing = kPalPictureTiming;
    board.Unit.PowerOn();
    board.RunUntil(311, 2);
    board.RunUntil(241, 10);
    FillOam(board);
    const std::array<uint8_t, 256> before = board.Oam;
    board.Write(3, 0x28);
    board.Write(1, kMaskRendering);
    board.RunUntil(10, 10);  // past the pre-render line with OAMADDR at $28
    board.Write(1, 0);       // off while clearing secondary OAM
    EXPECT_EQ(board.Oam, before);
}

}  // namespace
