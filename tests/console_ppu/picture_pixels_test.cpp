// What the picture shows: background pixels under scroll and attributes, sprites over and
// behind them, clipping, greyscale, the rendering-off backdrop, and the emphasis slot of each
// pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "console_ppu/picture_unit_bits.h"
#include "picture_board.h"

namespace {

using namespace picture_bits;

// Palette: entry i holds $3F - i, so a pixel names the entry it came from ($3F10/$3F14/$3F18/
// $3F1C are left alone: they are entries 0/4/8/12).
constexpr uint8_t Entry(int i) {
    return static_cast<uint8_t>(0x3F - i);
}

void LoadPalette(PictureBoard& board) {
    for (int i = 0; i < 32; ++i) {
        if ((i & 0x13) != 0x10) board.Poke(static_cast<uint16_t>(0x3F00 + i), Entry(i));
    }
}

struct PixelCase {
    const char* Name;
    std::function<void(PictureBoard&)> Setup;  // after the palette, in vertical blank
    int X, Y;
    uint8_t Expected;  // colour | slot << 6
};

// Tile 1: row 0 has only its leftmost pixel, colour 1; tile 2: all of row 0 colour 3.
void LoadTiles(PictureBoard& board) {
    board.Pattern[0x10] = 0x80;
    board.Pattern[0x20] = 0xFF;
    board.Pattern[0x28] = 0xFF;
}

void Scroll(PictureBoard& board, uint8_t x, uint8_t y) {
    board.Read(2);
    board.Write(5, x);
    board.Write(5, y);
}

TEST(PicturePixels, ColoursAsTheHardwareComposesThem) {
    const PixelCase cases[] = {
        {"backdrop where the background is transparent", [](PictureBoard& b) { b.Write(1, 0x0A); },
         40, 20, Entry(0)},
        {"tile pixel with palette 0",
         [](PictureBoard& b) {
             b.NameTables[1] = 1;  // column 1, row 0
             b.Write(1, 0x0A);
         },
         8, 0, Entry(1)},
        {"fine X scroll moves it left",
         [](PictureBoard& b) {
             b.NameTables[1] = 1;
             Scroll(b, 3, 0);
             b.Write(1, 0x0A);
         },
         5, 0, Entry(1)},
        {"attribute: bottom-right quadrant of the 32x32 block picks palette 3",
         [](PictureBoard& b) {
             b.NameTables[2 * 32 + 2] = 1;  // column 2, row 2
             b.NameTables[0x3C0] = 0xC0;
             b.Write(1, 0x0A);
         },
         16, 16, Entry(13)},
        {"left column clipped shows the backdrop",
         [](PictureBoard& b) {
             b.NameTables[0] = 2;
             b.Write(1, 0x08);
         },
         3, 0, Entry(0)},
        {"greyscale keeps the colour and goes in the slot's key",
         [](PictureBoard& b) {
             b.NameTables[0] = 2;
             b.Write(1, 0x0B);
         },
         3, 0, Entry(3)},
        {"sprite over the backdrop, sprite palette 2",
         [](PictureBoard& b) {
             b.Oam[0] = 49;
             b.Oam[1] = 2;
             b.Oam[2] = 2;
             b.Oam[3] = 60;
             b.Write(1, 0x1E);
         },
         61, 50, Entry(16 + 8 + 3)},
        {"sprite behind an opaque background pixel",
         [](PictureBoard& b) {
             for (int i = 0; i < 32; ++i) b.NameTables[6 * 32 + i] = 2;  // row 6: lines 48-55
             b.Oam[0] = 47;
             b.Oam[1] = 2;
             b.Oam[2] = kAttributeBehind;
             b.Oam[3] = 60;
             b.Write(1, 0x1E);
         },
         61, 48, Entry(3)},
        {"horizontal flip puts tile 1's pixel at the right edge",
         [](PictureBoard& b) {
             b.Oam[0] = 99;
             b.Oam[1] = 1;
             b.Oam[2] = kAttributeFlipX;
             b.Oam[3] = 10;
             b.Write(1, 0x1E);
         },
         17, 100, Entry(16 + 1)},
        {"rendering off with v in the palette shows that entry",
         [](PictureBoard& b) { b.SetAddress(0x3F07); }, 100, 100, Entry(7)},
        {"emphasis set during vertical blank lands in slot 0",
         [](PictureBoard& b) { b.Write(1, 0xEA); }, 40, 20, Entry(0)},
    };
    for (const PixelCase& c : cases) {
        PictureBoard board;
        board.Settle();
        LoadPalette(board);
        LoadTiles(board);
        board.SetAddress(0);
        c.Setup(board);
        board.RunUntil(0, 0);
        board.RunUntil(240, 0);
        EXPECT_EQ(board.Picture[c.Y][c.X], c.Expected) << c.Name;
    }
}

TEST(PicturePixels, EmphasisSlotsAreFoundOrAssignedAndTheLastIsReusedWhenFull) {
    PictureBoard board;
    board.Settle();
    board.Write(1, 0x20);  // red at the frame's start: slot 0
    board.RunUntil(0, 0);
    EXPECT_EQ(board.Unit.State.EmphasisOfSlot[0], 1);
    EXPECT_EQ(board.Unit.State.SlotCount, 1);
    struct Step {
        int Line;
        uint8_t Mask;
        int Slot;
    };
    const Step steps[] = {{10, 0x40, 1}, {20, 0x20, 0}, {30, 0x80, 2},
                          {40, 0xE0, 3}, {50, 0x60, 3}, {60, 0x40, 1}};
    for (const Step& step : steps) {
        board.RunUntil(step.Line, 300);
        board.Write(1, step.Mask);
        EXPECT_EQ(board.Unit.State.CurrentSlot, step.Slot) << "line " << step.Line;
        EXPECT_EQ(board.Unit.State.EmphasisOfSlot[step.Slot], step.Mask >> 5);
    }
    board.RunUntil(240, 0);
    EXPECT_EQ(board.Picture[5][0] >> 6, 0);
    EXPECT_EQ(board.Picture[15][0] >> 6, 1);
    EXPECT_EQ(board.Picture[45][0] >> 6, 3);
    EXPECT_EQ(board.Picture[100][0] >> 6, 1);
    // The next frame starts over with the emphasis in force.
    board.RunUntil(0, 1);
    EXPECT_EQ(board.Unit.State.SlotCount, 1);
    EXPECT_EQ(board.Unit.State.EmphasisOfSlot[0], 2);
}

// Shifts without a reload between them bring in the shifters' serial inputs: 1s for the pattern,
// the latch for the attribute. Rendering off over dots 9-20 skips the reloads of 9 and 17; with
// fine X 7 the pixel reads bit 8, which holds what came in from the 9th shift on.
TEST(PicturePixels, ShiftsWithoutReloadsBringInTheSerialInputs) {
    PictureBoard board;
    board.Settle();
    LoadPalette(board);
    board.NameTables[0x3C0] = 0x01;  // top-left quadrant: palette 1
    board.SetAddress(0);
    Scroll(board, 7, 0);
    board.Write(1, 0x0A);
    board.RunUntil(10, 9);
    board.Write(1, 0x00);
    board.RunUntil(10, 21);
    board.Write(1, 0x0A);
    board.RunUntil(240, 0);
    for (int x = 19; x <= 26; ++x) {
        const bool serial = x >= 21 && x <= 24;
        EXPECT_EQ(board.Picture[10][x], serial ? Entry(4 + 3) : Entry(0)) << "x " << x;
    }
}

// Greyscale and emphasis act at the output stage, three dots after a pixel is composed: a
// $2001 write at dot d changes pixels d - 4 on, including the three already drawn.
TEST(PicturePixels, MaskWriteReachesThePixelsStillInTheOutputStage) {
    struct Case {
        int Dot;
        uint8_t Mask;
        uint8_t Key;
    };
    const Case cases[] = {{100, 0x2A, 0x01},
                          {100, 0x0B, kSlotGreyscale},
                          {3, 0xEB, 0x07 | kSlotGreyscale},
                          {258, 0x4A, 0x02}};
    for (const Case& c : cases) {
        PictureBoard board;
        board.Settle();
        board.Write(1, 0x0A);
        board.RunUntil(50, c.Dot);
        board.Write(1, c.Mask);
        board.RunUntil(240, 0);
        EXPECT_EQ(board.Unit.State.EmphasisOfSlot[1], c.Key) << c.Dot;
        const int first = std::max(c.Dot - 4, 0);
        for (int x = std::max(first - 2, 0); x < std::min(first + 3, 256); ++x) {
            EXPECT_EQ(board.Picture[50][x] >> 6, x >= first ? 1 : 0)
                << "dot " << c.Dot << " x " << x;
        }
        EXPECT_EQ(board.Picture[49][255] >> 6, 0);
    }
}

}  // namespace
