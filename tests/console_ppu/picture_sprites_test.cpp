// Sprites: evaluation into secondary OAM, the overflow flag with its buggy search, sprite 0 hit
// positions, and the pattern fetches an A12 watcher sees.
#include <gtest/gtest.h>

#include <algorithm>

#include "console_ppu/picture_unit_bits.h"
#include "picture_board.h"

namespace {

using namespace picture_bits;

constexpr uint8_t kOffScreen = 0xF0;

void HideAllSprites(PictureBoard& board) {
    for (int i = 0; i < 64; ++i) {
        board.Oam[i * 4] = kOffScreen;
        board.Oam[i * 4 + 1] = board.Oam[i * 4 + 2] = board.Oam[i * 4 + 3] = 0;
    }
}

void PlaceSprite(PictureBoard& board, int index, uint8_t y, uint8_t tile, uint8_t attributes,
                 uint8_t x) {
    board.Oam[index * 4] = y;
    board.Oam[index * 4 + 1] = tile;
    board.Oam[index * 4 + 2] = attributes;
    board.Oam[index * 4 + 3] = x;
}

TEST(PictureSprites, EvaluationCopiesInRangeSpritesAndLeavesTheLastYInTheFreeSlot) {
    PictureBoard board;
    board.Settle();
    HideAllSprites(board);
    PlaceSprite(board, 3, 45, 0x11, 0x22, 0x33);
    PlaceSprite(board, 7, 50, 0x44, 0x43, 0x55);
    board.Oam[63 * 4] = 0xE0;
    board.Write(1, 0x18);
    board.RunUntil(50, 257);
    const uint8_t* secondary = board.Unit.State.SecondaryOam;
    const uint8_t expected[12] = {45,   0x11, 0x22, 0x33, 50,   0x44,
                                  0x43, 0x55, 0xE0, 0xFF, 0xFF, 0xFF};
    EXPECT_TRUE(std::equal(expected, expected + 12, secondary));
    EXPECT_TRUE(std::all_of(secondary + 12, secondary + 32, [](uint8_t b) { return b == 0xFF; }));
    EXPECT_EQ(board.Unit.State.EvalFound, 2);
    EXPECT_FALSE(board.Unit.State.SpriteZeroNext);
    EXPECT_EQ(board.Unit.State.Status & kStatusOverflow, 0);
}

// Rendering starts (pre-render line, rendering on) with OAMADDR past row 0: the row it points
// into is copied over row 0. Below 8, or with rendering off, sprite memory stays as written.
TEST(PictureSprites, RenderingStartCopiesOamAddressRowOverRowZero) {
    struct Case {
        uint8_t oamAddress;
        uint8_t mask;
        bool copied;
    };
    const Case cases[] = {{0x00, 0x18, false}, {0x07, 0x18, false}, {0x08, 0x18, true},
                          {0x2D, 0x18, true},  {0xFF, 0x08, true},  {0x2D, 0x00, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.oamAddress);
        PictureBoard board;
        board.Settle();
        for (int i = 0; i < 256; ++i) board.Oam[i] = static_cast<uint8_t>(i);
        board.Write(3, c.oamAddress);
        board.Write(1, c.mask);
        board.RunUntil(261, 2);
        const int row = c.copied ? (c.oamAddress & 0xF8) : 0;
        for (int i = 0; i < 8; ++i) EXPECT_EQ(board.Oam[i], row + i) << "byte " << i;
        EXPECT_EQ(board.Oam[0x28], 0x28);  // the source row itself is untouched
    }
}

struct OverflowCase {
    const char* Name;
    bool Tall;
    std::vector<std::array<uint8_t, 4>> Sprites;  // from sprite 0 on: Y, tile, attributes, X
    bool Overflow;
};

TEST(PictureSprites, OverflowFlagAsTheHardwareSetsIt) {
    const std::array<uint8_t, 4> on50 = {50, 0, 0, 0};
    const std::array<uint8_t, 4> off = {kOffScreen, 0, 0, 0};
    auto repeat = [](std::array<uint8_t, 4> sprite, int count) {
        return std::vector<std::array<uint8_t, 4>>(static_cast<size_t>(count), sprite);
    };
    auto join = [](std::vector<std::array<uint8_t, 4>> a,
                   const std::vector<std::array<uint8_t, 4>>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const OverflowCase cases[] = {
        {"eight on a line", false, repeat(on50, 8), false},
        {"nine on a line", false, repeat(on50, 9), true},
        {"nine on line 239", false, repeat({239, 0, 0, 0}, 9), true},
        {"nine at Y=240 are off screen", false, repeat({240, 0, 0, 0}, 9), false},
        // After eight, a miss steps the byte index too: sprite 9 is tested by its tile byte.
        {"ninth missing, tenth's tile byte in range", false,
         join(repeat(on50, 8), {off, {kOffScreen, 50, 0, 0}}), true},
        {"ninth missing, tenth in range but its tile byte is tested", false,
         join(repeat(on50, 8), {off, on50}), false},
        {"ninth missing, eleventh's attribute byte in range", false,
         join(repeat(on50, 8), {off, off, {kOffScreen, 0, 48, 0}}), true},
        {"five at 42 and four at 50, 8x8", false, join(repeat({42, 0, 0, 0}, 5), repeat(on50, 4)),
         false},
        {"five at 42 and four at 50, 8x16", true, join(repeat({42, 0, 0, 0}, 5), repeat(on50, 4)),
         true},
    };
    for (const OverflowCase& c : cases) {
        PictureBoard board;
        board.Settle();
        HideAllSprites(board);
        for (size_t i = 0; i < c.Sprites.size(); ++i) {
            const auto& s = c.Sprites[i];
            PlaceSprite(board, static_cast<int>(i), s[0], s[1], s[2], s[3]);
        }
        board.Write(0, c.Tall ? kControlTallSprites : 0);
        board.Write(1, 0x18);
        board.RunUntil(240, 0);
        EXPECT_EQ((board.Unit.State.Status & kStatusOverflow) != 0, c.Overflow) << c.Name;
    }
}

TEST(PictureSprites, OverflowIsSetWhenTheNinthSpriteIsTested) {
    PictureBoard board;
    board.Settle();
    HideAllSprites(board);
    for (int i = 0; i < 9; ++i) PlaceSprite(board, i, 50, 0, 0, 0);
    board.Write(1, 0x10);  // sprites alone are enough
    // Eight copies take dots 65-128; the ninth Y is read on 129 and tested on 130.
    board.RunUntil(50, 130);
    EXPECT_EQ(board.Unit.State.Status & kStatusOverflow, 0);
    board.RunUntil(50, 131);
    EXPECT_NE(board.Unit.State.Status & kStatusOverflow, 0);
}

// The first (line, dot) after which the hit flag stands, or (-1, -1).
std::pair<int, int> FirstHit(PictureBoard& board) {
    board.RunUntil(0, 0);
    while (board.Unit.Line() < 240) {
        board.Unit.RunTo(board.Unit.Dots() + 1);
        if (board.Unit.State.Status & kStatusSpriteZeroHit) {
            return {board.Unit.Line(), board.Unit.LineDot()};
        }
    }
    return {-1, -1};
}

struct HitCase {
    const char* Name;
    uint8_t Mask;
    uint8_t Y, Attributes, X;
    uint8_t SpriteRow;  // the one opaque row of sprite tile 2, all 8 pixels
    int Line, Dot;      // next dot to execute once the flag stands; -1 = no hit
};

TEST(PictureSprites, SpriteZeroHitPositions) {
    const HitCase cases[] = {
        {"hit at the sprite's first pixel", 0x1E, 50, 0, 100, 0, 51, 102},
        {"hit on the row that is opaque", 0x1E, 50, 0, 100, 5, 56, 102},
        {"vertical flip moves the row", 0x1E, 50, kAttributeFlipY, 100, 5, 53, 102},
        {"behind the background still hits", 0x1E, 50, kAttributeBehind, 100, 0, 51, 102},
        {"never at x=255", 0x1E, 50, 0, 255, 0, -1, -1},
        {"x=254 hits", 0x1E, 50, 0, 254, 0, 51, 256},
        {"left column shown: hit at x=0", 0x1E, 50, 0, 0, 0, 51, 2},
        {"left column clipped: first hit at x=8", 0x18, 50, 0, 4, 0, 51, 10},
        {"entirely under the clip", 0x18, 50, 0, 0, 0, -1, -1},
        {"sprite clip alone", 0x1A, 50, 0, 4, 0, 51, 10},
        {"background hidden", 0x10, 50, 0, 100, 0, -1, -1},
        {"sprites hidden", 0x08, 50, 0, 100, 0, -1, -1},
        {"line 239 is the last", 0x1E, 238, 0, 100, 0, 239, 102},
        {"Y=239 is below the picture", 0x1E, 239, 0, 100, 0, -1, -1},
    };
    for (const HitCase& c : cases) {
        PictureBoard board;
        board.Settle();
        // Background: tile 1 solid everywhere; sprite tile 2 has one opaque row.
        for (int row = 0; row < 8; ++row) board.Pattern[0x10 + row] = 0xFF;
        board.Pattern[0x20 + c.SpriteRow] = 0xFF;
        for (int i = 0; i < 960; ++i) board.NameTables[static_cast<size_t>(i)] = 1;
        HideAllSprites(board);
        PlaceSprite(board, 0, c.Y, 2, c.Attributes, c.X);
        board.Write(1, c.Mask);
        const auto hit = FirstHit(board);
        EXPECT_EQ(hit.first, c.Line) << c.Name;
        EXPECT_EQ(hit.second, c.Dot) << c.Name;
    }
}

TEST(PictureSprites, OtherSpritesNeverHitAndTransparentPixelsNeverHit) {
    PictureBoard board;
    board.Settle();
    for (int row = 0; row < 8; ++row) board.Pattern[0x10 + row] = 0xFF;
    for (int row = 0; row < 8; ++row) board.Pattern[0x20 + row] = 0xFF;
    for (int i = 0; i < 960; ++i) board.NameTables[static_cast<size_t>(i)] = 1;
    HideAllSprites(board);
    PlaceSprite(board, 0, 50, 3, 0, 100);  // tile 3 is transparent
    PlaceSprite(board, 1, 50, 2, 0, 100);  // opaque, but not sprite 0
    board.Write(1, 0x1E);
    EXPECT_EQ(FirstHit(board).first, -1);
}

// A12 rises and falls on one line, relative to the line's first dot.
std::vector<A12Edge> EdgesOfLine(PictureBoard& board, int line) {
    board.RunUntil(line, 0);
    const uint64_t start = board.Unit.Dots();
    board.Edges.clear();
    board.RunUntil(line + 1, 0);
    std::vector<A12Edge> edges = board.Edges;
    for (A12Edge& edge : edges) edge.Dot -= start;
    return edges;
}

std::vector<A12Edge> SpriteFetchEdges() {
    std::vector<A12Edge> edges;
    for (uint64_t slot = 0; slot < 8; ++slot) {
        edges.push_back({true, 261 + slot * 8});   // pattern fetch from $1xxx
        edges.push_back({false, 265 + slot * 8});  // next name table fetch (slot 7: dot 321)
    }
    return edges;
}

TEST(PictureSprites, A12RisesOncePerSpriteSlotWithSpritesAtTheUpperTable) {
    PictureBoard board;
    board.WatchA12();
    board.Settle();
    HideAllSprites(board);
    PlaceSprite(board, 0, 20, 5, 0, 10);
    board.Write(0, kControlSpriteTable);
    board.Write(1, 0x18);
    // Unused slots fetch tile $FF from the same table, so every line sees eight rises.
    EXPECT_EQ(EdgesOfLine(board, 22), SpriteFetchEdges());
    EXPECT_EQ(EdgesOfLine(board, 100), SpriteFetchEdges());
}

TEST(PictureSprites, TallSpritesTakeTheTableFromTheTileAndUnusedSlotsUseTileFF) {
    PictureBoard board;
    board.WatchA12();
    board.Settle();
    HideAllSprites(board);
    board.Write(0, kControlTallSprites | kControlSpriteTable);  // bit 3 ignored for 8x16
    board.Write(1, 0x18);
    EXPECT_EQ(EdgesOfLine(board, 30), SpriteFetchEdges());  // eight unused slots: tile $FF

    for (int i = 0; i < 8; ++i) PlaceSprite(board, i, 25, 0x40, 0, 0);  // even tile: $0000
    EXPECT_TRUE(EdgesOfLine(board, 30).empty());
}

TEST(PictureSprites, AddressWritesShowOnTheBusWhileNotRendering) {
    PictureBoard board;
    board.WatchA12();
    board.Settle();
    board.Edges.clear();
    board.SetAddress(0x1000);
    board.SetAddress(0x0FF0);
    const uint64_t now = board.Unit.Dots();
    ASSERT_EQ(board.Edges.size(), 2u);
    EXPECT_EQ(board.Edges[0], (A12Edge{true, now}));
    EXPECT_EQ(board.Edges[1], (A12Edge{false, now}));
}

}  // namespace
