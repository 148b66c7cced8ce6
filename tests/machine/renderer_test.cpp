#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <vector>

#include "tests/machine/picture_fixture.h"

namespace {

class RendererTest : public ::testing::Test, public PictureFixture {
protected:
    void SetUp() override {
        FillDecodableBackground();
        ClearPicture(0xEE);
        machine.PpuMask = 0x08;  // background on
    }
    // Sprite tile patterns live at $1000 (PpuControl bit 3), away from the background's.
    void SetSpriteRow(int tile, int row, uint8_t lo, uint8_t hi) {
        machine.VideoRam[0x1000 + 16 * tile + row] = lo;
        machine.VideoRam[0x1000 + 16 * tile + 8 + row] = hi;
    }
    void SetSprite(int index, int y, int tile, int attributes, int x) {
        uint8_t* s = machine.SpriteRam + 4 * index;
        s[0] = static_cast<uint8_t>(y);
        s[1] = static_cast<uint8_t>(tile);
        s[2] = static_cast<uint8_t>(attributes);
        s[3] = static_cast<uint8_t>(x);
    }
    void HideAllSprites() {
        for (int i = 0; i < 64; ++i) SetSprite(i, 0xF8, 0, 0, 0);  // rows 248+: never shown
    }
    int CountPixels(uint8_t value) const {
        return static_cast<int>(std::count(&machine.FramePicture[0][0],
                                           &machine.FramePicture[0][0] + 256 * 240, value));
    }
};

TEST_F(RendererTest, ScrolledBackgroundComesFromTheRightTablesTilesAndLines) {
    struct Case {
        uint8_t scrollX, scrollY, control;
    };
    const Case cases[] = {
        {0, 0, 0},     {8, 0, 0},     {13, 0, 0},  // fine horizontal scroll is ignored
        {248, 0, 0},   {0, 236, 0},                // one tile into the next table; rows wrap
        {123, 201, 3}, {255, 239, 1}, {64, 100, 2},
    };
    HideAllSprites();
    for (const Case& c : cases) {
        machine.ScrollX = c.scrollX;
        machine.ScrollY = c.scrollY;
        machine.PpuControl = c.control;
        ClearPicture(0xEE);
        machine.RenderBand(0, 238);
        for (int row = 0; row <= 238; ++row) {
            for (int slot = 0; slot < 32; ++slot) {
                ASSERT_EQ(Decode(row, slot), Expected(c.scrollX, c.scrollY, c.control, row, slot))
                    << "scroll " << int{c.scrollX} << "," << int{c.scrollY} << " control "
                    << int{c.control} << " row " << row << " slot " << slot;
            }
        }
        // The last band ends at 238; row 239 is left alone by the background.
        EXPECT_EQ(machine.FramePicture[239][0], 0xEE);
    }
}

TEST_F(RendererTest, SpecificScrollPositionsLandWhereExpected) {
    HideAllSprites();
    machine.ScrollX = 248;
    machine.RenderBand(0, 0);
    EXPECT_EQ(Decode(0, 0), (TileSlot{0, 31, 0}));  // column 31 of $2000
    EXPECT_EQ(Decode(0, 1), (TileSlot{1, 0, 0}));   // then columns 0-30 of $2400
    EXPECT_EQ(Decode(0, 31), (TileSlot{1, 30, 0}));

    machine.ScrollX = 0;
    machine.ScrollY = 236;
    machine.RenderBand(0, 4);
    EXPECT_EQ(Decode(0, 0), (TileSlot{0, (32 * 29) & 0xFF, 4}));  // row 29, line 4
    EXPECT_EQ(Decode(3, 0), (TileSlot{0, (32 * 29) & 0xFF, 7}));
    EXPECT_EQ(Decode(4, 0), (TileSlot{2, 0, 0}));  // row 0 of $2800
}

TEST_F(RendererTest, AttributeQuadrantsChooseTheSubPaletteForEveryPixelValue) {
    HideAllSprites();
    // Table $2000: tile 1 everywhere, pixels with values 0,1,2,3,0,1,2,3; attributes $E4 put
    // sub-palettes 0,1 in the top quadrants and 2,3 in the bottom ones.
    std::fill(machine.VideoRam + 0x2000, machine.VideoRam + 0x23C0, 1);
    std::fill(machine.VideoRam + 0x23C0, machine.VideoRam + 0x2400, 0xE4);
    for (int r = 0; r < 8; ++r) {
        machine.VideoRam[16 + r] = 0x55;
        machine.VideoRam[24 + r] = 0x33;
    }
    machine.RenderBand(0, 31);
    for (int row : {0, 15, 16, 31}) {
        for (int x : {0, 5, 15, 16, 22, 31, 32}) {
            const int quadrant = ((x / 16) & 1) + 2 * ((row / 16) & 1);
            EXPECT_EQ(machine.FramePicture[row][x], kBackgroundColor + 4 * quadrant + (x & 3))
                << "row " << row << " x " << x;
        }
    }
    // Value 0 in sub-palette 2 shows $3F08, its own entry 0, not a shared backdrop.
    EXPECT_EQ(machine.FramePicture[16][0], machine.VideoRam[0x3F08]);
}

TEST_F(RendererTest, BackgroundPatternsCanComeFromTheUpperTable) {
    HideAllSprites();
    for (int r = 0; r < 16; ++r) machine.VideoRam[0x1000 + r] = 0;  // tile 0 at $1000
    machine.VideoRam[0x1000 + 8 + 3] = 0xFF;                        // line 3: value 2 throughout
    std::fill(machine.VideoRam + 0x2000, machine.VideoRam + 0x2400, 0);
    machine.PpuControl = 0x10;
    machine.RenderBand(0, 7);
    EXPECT_EQ(machine.FramePicture[2][100], kBackgroundColor + 0);
    EXPECT_EQ(machine.FramePicture[3][100], kBackgroundColor + 2);
}

TEST_F(RendererTest, BackgroundOffFillsTheBandAndTheNextRowBlackUnderTheSprites) {
    HideAllSprites();
    machine.PpuMask = 0;
    machine.PpuControl = 0x08;
    SetSpriteRow(1, 0, 0xFF, 0x00);
    SetSprite(0, 21, 1, 0, 40);  // its first row is the row after the band
    machine.RenderBand(10, 20);
    EXPECT_EQ(machine.FramePicture[9][0], 0xEE);
    for (int row = 10; row <= 21; ++row) EXPECT_EQ(machine.FramePicture[row][255], 63);
    EXPECT_EQ(machine.FramePicture[22][0], 0xEE);
    EXPECT_EQ(machine.FramePicture[21][40], kSpriteColor + 1);
    EXPECT_EQ(machine.FramePicture[21][47], kSpriteColor + 1);
    EXPECT_EQ(machine.FramePicture[21][48], 63);
}

TEST_F(RendererTest, EmptyOrReversedBandsDrawNoBackground) {
    HideAllSprites();
    machine.RenderBand(0, -1);  // the line-0 call after a vertical-blank scroll write
    EXPECT_EQ(CountPixels(0xEE), 256 * 240);
    for (int mask : {0x00, 0x08}) {
        machine.PpuMask = static_cast<uint8_t>(mask);
        SetSprite(0, 180, 1, 0, 0);
        SetSpriteRow(1, 0, 0xFF, 0);
        machine.RenderBand(200, 150);  // a band start left over from before a reset
        EXPECT_EQ(CountPixels(0xEE), 256 * 240) << "mask " << mask;
    }
}

TEST_F(RendererTest, OutOfRangeRowsAreNeverWritten) {
    machine.PpuControl = 0x28;  // 8x16 sprites
    for (int i = 0; i < 64; ++i) SetSprite(i, 200 + i, 1, 0xC0, 250);
    for (int r = 0; r < 8; ++r) SetSpriteRow(0, r, 0xFF, 0xFF), SetSpriteRow(1, r, 0xFF, 0xFF);
    machine.ScrollY = 255;  // not reachable through $2005, but a stored field all the same
    const auto colorTable = machine.ColorTable;
    const uint32_t generation = machine.RunGeneration;
    for (int mask : {0x00, 0x08}) {
        machine.PpuMask = static_cast<uint8_t>(mask);
        machine.RenderBand(-50, 400);
        machine.DrawSprites(-1000, 1000);
    }
    EXPECT_EQ(machine.ColorTable, colorTable);
    EXPECT_EQ(machine.RunGeneration, generation);
    EXPECT_EQ(machine.FramePicture[239][255], kSpriteColor + 3);
}

TEST_F(RendererTest, SpriteFlipsMirrorThePattern) {
    // Tile 1: pixels 0 and 1 of row 0 have value 1, pixel 7 of row 7 has value 2.
    SetSpriteRow(1, 0, 0xC0, 0x00);
    SetSpriteRow(1, 7, 0x00, 0x01);
    machine.PpuControl = 0x08;
    struct Pixel {
        int dx, dy, value;
    };
    struct Case {
        uint8_t attributes;
        Pixel pixels[3];
    };
    const Case cases[] = {
        {0x00, {{0, 0, 1}, {1, 0, 1}, {7, 7, 2}}}, {0x40, {{7, 0, 1}, {6, 0, 1}, {0, 7, 2}}},
        {0x80, {{0, 7, 1}, {1, 7, 1}, {7, 0, 2}}}, {0xC0, {{7, 7, 1}, {6, 7, 1}, {0, 0, 2}}},
        {0x23, {{0, 0, 1}, {1, 0, 1}, {7, 7, 2}}},  // priority bit ignored; sub-palette 3
    };
    HideAllSprites();
    for (const Case& c : cases) {
        ClearPicture(0xEE);
        SetSprite(7, 50, 1, c.attributes, 100);
        machine.DrawSprites(0, 239);
        const int base = kSpriteColor + 4 * (c.attributes & 3);
        for (const Pixel& p : c.pixels) {
            EXPECT_EQ(machine.FramePicture[50 + p.dy][100 + p.dx], base + p.value)
                << "attributes " << std::hex << int{c.attributes} << " at " << p.dx << "," << p.dy;
        }
        EXPECT_EQ(CountPixels(0xEE), 256 * 240 - 3);
    }
}

TEST_F(RendererTest, TallSpritesTakeTheirTableFromTheTileAndTheLowerHalfFromTheNextTile) {
    machine.PpuControl = 0x20;  // 8x16; bit 3 does not apply
    // Tile $03 -> pair $02/$03 in the table at $1000: rows 0-7 at $1020, rows 8-15 at $1030.
    SetSpriteRow(2, 0, 0x80, 0x00);
    SetSpriteRow(3, 7, 0x00, 0x80);
    HideAllSprites();
    machine.VideoRam[0x0020] = 0xFF;  // the same tile in the lower table must not be used
    SetSprite(0, 20, 0x03, 0x00, 8);
    machine.DrawSprites(0, 239);
    EXPECT_EQ(machine.FramePicture[20][8], kSpriteColor + 1);
    EXPECT_EQ(machine.FramePicture[35][8], kSpriteColor + 2);
    EXPECT_EQ(CountPixels(0xEE), 256 * 240 - 2);

    ClearPicture(0xEE);
    SetSprite(0, 20, 0x03, 0x80, 8);  // vertical flip spans both halves
    machine.DrawSprites(0, 239);
    EXPECT_EQ(machine.FramePicture[20][8], kSpriteColor + 2);
    EXPECT_EQ(machine.FramePicture[35][8], kSpriteColor + 1);
}

// A machine whose pattern pages are not all mapped (no cartridge) draws a band with the
// background and sprites on as black, reading nothing.
TEST_F(RendererTest, UnmappedPatternPagesDrawABlackBand) {
    machine.PpuMask = 0x18;
    machine.PpuControl = 0x08;
    SetSpriteRow(1, 0, 0xFF, 0xFF);
    HideAllSprites();
    SetSprite(0, 10, 1, 0x00, 10);
    for (int page : {0, 4}) {
        SCOPED_TRACE(page);
        uint8_t* const kept = machine.PpuPages[page];
        machine.PpuPages[page] = nullptr;
        ClearPicture(0xEE);
        machine.RenderBand(0, 20);
        EXPECT_EQ(CountPixels(63), 256 * 22);  // rows 0-21, black
        EXPECT_EQ(CountPixels(0xEE), 256 * (240 - 22));
        machine.PpuPages[page] = kept;
    }
}

TEST_F(RendererTest, LowerIndexedSpritesCoverHigherOnes) {
    machine.PpuControl = 0x08;
    SetSpriteRow(1, 0, 0xF0, 0x00);  // left half opaque
    SetSpriteRow(2, 0, 0xFF, 0xFF);  // all opaque, value 3
    HideAllSprites();
    SetSprite(0, 60, 1, 0x01, 80);
    SetSprite(5, 60, 2, 0x02, 80);
    machine.DrawSprites(0, 239);
    EXPECT_EQ(machine.FramePicture[60][80], kSpriteColor + 4 * 1 + 1);  // sprite 0
    EXPECT_EQ(machine.FramePicture[60][84], kSpriteColor + 4 * 2 + 3);  // through its gap
}

TEST_F(RendererTest, SpriteRowsAreLimitedToTheBandAndThePicture) {
    machine.PpuControl = 0x08;
    for (int r = 0; r < 8; ++r) SetSpriteRow(1, r, 0xFF, 0x00);
    struct Case {
        int y, x, first, limit;
        int drawnRows;     // rows the sprite shows
        int firstRow;      // and the first of them
        int drawnColumns;  // columns on each row
    };
    const Case cases[] = {
        {0, 0, 0, 239, 8, 0, 8},       {239, 0, 0, 239, 1, 239, 8},  // only its first row fits
        {92, 0, 100, 110, 0, 0, 0},  // ends at row 99, the band starts at 100
        {95, 0, 100, 110, 3, 100, 8},  {100, 252, 0, 239, 8, 100, 4},  // clipped at the right edge
        {100, 255, 0, 239, 8, 100, 1},
    };
    HideAllSprites();
    for (const Case& c : cases) {
        ClearPicture(0xEE);
        SetSprite(0, c.y, 1, 0, c.x);
        machine.DrawSprites(c.first, c.limit);
        EXPECT_EQ(CountPixels(kSpriteColor + 1), c.drawnRows * c.drawnColumns) << "y " << c.y;
        if (c.drawnRows > 0) {
            EXPECT_EQ(machine.FramePicture[c.firstRow][c.x], kSpriteColor + 1) << "y " << c.y;
        }
        if (c.x > 248 && c.firstRow + 1 < 240) {
            EXPECT_EQ(machine.FramePicture[c.firstRow + 1][0], 0xEE);  // no spill into next row
        }
    }
}

// Whole bands over random video memory, pattern pages and sprites, against a pixel-by-pixel
// reading of the tables written out here. The bands follow one another down one picture, as
// a frame's scroll and control writes split it: they start and end at any row, inside a row
// of tiles or not, short and tall, with vertical scrolls past 239 and rows clamped.
class BandReferenceTest : public ::testing::Test, public PictureFixture {
protected:
    struct Band {
        uint8_t scrollX, scrollY, control, mask;
        int first, last;
    };

    void Randomise(uint32_t seed) {
        std::mt19937 random(seed);
        const auto fill = [&](uint8_t* bytes, size_t count) {
            for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(random());
        };
        fill(machine.VideoRam, sizeof machine.VideoRam);
        fill(machine.SpriteRam, sizeof machine.SpriteRam);
        fill(chr.data(), chr.size());
        // Pattern pages out of order, away from video memory.
        const int order[8] = {5, 2, 7, 0, 3, 6, 1, 4};
        for (int i = 0; i < 8; ++i) machine.PpuPages[i] = chr.data() + 0x400 * order[i];
    }

    uint8_t BackgroundPixel(int row, int x) const {
        const Machine& m = machine;
        const int v = m.ScrollY + row;
        int tileRow = v / 8, column = m.ScrollX / 8 + x / 8, table = m.PpuControl & 3;
        if (tileRow >= 30) tileRow -= 30, table ^= 2;
        if (column >= 32) column -= 32, table ^= 1;
        const int names = 0x2000 + 0x400 * table;
        const int tile = m.VideoRam[names + 32 * tileRow + column];
        const int attribute = m.VideoRam[names + 0x3C0 + 8 * (tileRow / 4) + column / 4];
        const int quadrant = (column / 2) % 2 + 2 * ((tileRow / 2) % 2);
        const int sub = (attribute >> (2 * quadrant)) & 3;
        const int address = ((m.PpuControl & 0x10) ? 0x1000 : 0) + 16 * tile + v % 8;
        const int bit = 7 - x % 8;
        const int value = ((m.PatternByte(static_cast<uint16_t>(address)) >> bit) & 1) |
                          (((m.PatternByte(static_cast<uint16_t>(address + 8)) >> bit) & 1) << 1);
        return m.VideoRam[0x3F00 + 4 * sub + value];
    }

    void DrawSpritesByPixel(int first, int limit) {
        const Machine& m = machine;
        const int height = (m.PpuControl & 0x20) ? 16 : 8;
        for (int s = 63; s >= 0; --s) {
            const uint8_t* sprite = m.SpriteRam + 4 * s;
            const int y = sprite[0], tile = sprite[1], attributes = sprite[2], x = sprite[3];
            for (int r = 0; r < height; ++r) {
                const int row = y + r;
                if (row < std::max(first, 0) || row > std::min(limit, 239)) continue;
                const int line = (attributes & 0x80) ? height - 1 - r : r;
                const int address = height == 8
                                        ? ((m.PpuControl & 0x08) ? 0x1000 : 0) + 16 * tile + line
                                        : (tile & 1) * 0x1000 + 16 * (tile & 0xFE) + (line % 8) +
                                              (line >= 8 ? 16 : 0);
                for (int j = 0; j < 8 && x + j < 256; ++j) {
                    const int bit = (attributes & 0x40) ? j : 7 - j;
                    const int value =
                        ((m.PatternByte(static_cast<uint16_t>(address)) >> bit) & 1) |
                        (((m.PatternByte(static_cast<uint16_t>(address + 8)) >> bit) & 1) << 1);
                    if (value)
                        expected[row][x + j] = m.VideoRam[0x3F10 + 4 * (attributes & 3) + value];
                }
            }
        }
    }

    void DrawBandByPixel(const Band& band) {
        if (band.mask & 0x08) {
            for (int row = std::max(band.first, 0); row <= std::min(band.last, 239); ++row) {
                for (int x = 0; x < 256; ++x) expected[row][x] = BackgroundPixel(row, x);
            }
        } else {
            for (int row = std::max(band.first, 0); row <= std::min(band.last + 1, 239); ++row) {
                std::fill(expected[row], expected[row] + 256, 63);
            }
        }
        DrawSpritesByPixel(band.first, band.last + 1);
    }

    std::vector<uint8_t> chr = std::vector<uint8_t>(0x2000);
    uint8_t expected[240][256];
};

TEST_F(BandReferenceTest, BandsMatchAPixelByPixelReading) {
    const Band frame[] = {
        {0, 0, 0x00, 0x08, 0, 2},        {13, 0, 0x00, 0x08, 3, 3},         // rows of one tile row
        {77, 5, 0x13, 0x08, 4, 26},      {200, 93, 0x2A, 0x08, 27, 50},     // 23 rows, 24 rows
        {248, 236, 0x01, 0x08, 51, 57},  {8, 239, 0x3B, 0x08, 58, 58},      // rows wrap to $28xx
        {131, 250, 0x02, 0x08, 59, 120}, {255, 255, 0x11, 0x08, 121, 140},  // stored past 239
        {64, 100, 0x28, 0x00, 141, 150}, {43, 17, 0x30, 0x08, 152, 238},    // background off
        {90, 44, 0x09, 0x08, 239, 239},
    };
    const Band clamped[] = {
        {250, 0, 0x10, 0x08, -20, 400},
        {40, 200, 0x23, 0x08, -5, 7},
        {7, 7, 0x0C, 0x08, 230, 900},
        {0, 0, 0x00, 0x08, 60, 59},  // empty
    };
    for (uint32_t seed : {1u, 2u, 3u}) {
        for (const auto& bands : {std::vector<Band>(std::begin(frame), std::end(frame)),
                                  std::vector<Band>(std::begin(clamped), std::end(clamped))}) {
            Randomise(seed);
            ClearPicture(0xEE);
            std::fill(&expected[0][0], &expected[0][0] + sizeof expected, 0xEE);
            for (const Band& band : bands) {
                machine.ScrollX = band.scrollX;
                machine.ScrollY = band.scrollY;
                machine.PpuControl = band.control;
                machine.PpuMask = band.mask;
                machine.RenderBand(band.first, band.last);
                DrawBandByPixel(band);
                for (int row = 0; row < 240; ++row) {
                    for (int x = 0; x < 256; ++x) {
                        ASSERT_EQ(int{machine.FramePicture[row][x]}, int{expected[row][x]})
                            << "seed " << seed << " band " << band.first << "-" << band.last
                            << " row " << row << " x " << x;
                    }
                }
            }
        }
    }
}

TEST(ColorTableTest, HoldsTheMasterPaletteAndRepeatsItAbove63) {
    TestHost host;
    auto machine = std::make_unique<Machine>(host);
    EXPECT_EQ(machine->ColorTable[0x00], 0x686868u);
    EXPECT_EQ(machine->ColorTable[0x21], 0x40C0FFu);
    EXPECT_EQ(machine->ColorTable[0x3D], 0x999999u);
    EXPECT_EQ(machine->ColorTable[63], 0x000000u);
    for (int i = 64; i < 256; ++i) EXPECT_EQ(machine->ColorTable[i], machine->ColorTable[i & 63]);
}

}  // namespace
