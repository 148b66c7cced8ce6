// The whole-line and idle paths against the dot-by-dot path: one unit runs in long RunTo calls
// (whole lines in one go, idle lines skipped), the other one dot per call (never a fast path);
// after the same writes at the same dots, state, picture and A12 changes must be the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "console_ppu/picture_unit_bits.h"
#include "picture_board.h"

namespace {

struct Access {
    int Line, Dot;  // in the frame after the setup, as a dot offset from its start
    uint16_t Port;
    int Value;  // -1: a read
};

struct Scene {
    const char* Name;
    uint8_t Control, Mask, ScrollX, ScrollY;
    uint16_t Address;  // $2006 after the scroll (0: none), for the rendering-off palette colour
    std::vector<Access> Accesses;
};

uint32_t Next(uint32_t& seed) {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
}

void Prepare(PictureBoard& board, const Scene& scene) {
    board.WatchA12();
    board.Settle();
    uint32_t seed = 12345;
    for (uint8_t& b : board.Pattern) b = static_cast<uint8_t>(Next(seed));
    for (uint8_t& b : board.NameTables) b = static_cast<uint8_t>(Next(seed));
    for (int i = 0; i < 32; ++i)
        board.Poke(static_cast<uint16_t>(0x3F00 + i), static_cast<uint8_t>(Next(seed)));
    for (int i = 0; i < 64; ++i) {
        // A dozen sprites share lines 100-107 (overflow); the rest spread over the screen.
        board.Oam[i * 4] = static_cast<uint8_t>(i < 12 ? 100 : Next(seed) % 250);
        board.Oam[i * 4 + 1] = static_cast<uint8_t>(Next(seed));
        board.Oam[i * 4 + 2] = static_cast<uint8_t>(Next(seed) & 0xE3);
        board.Oam[i * 4 + 3] = static_cast<uint8_t>(Next(seed));
    }
    board.Write(0, scene.Control);
    board.Read(2);
    board.Write(5, scene.ScrollX);
    board.Write(5, scene.ScrollY);
    if (scene.Address) {
        board.Write(6, static_cast<uint8_t>(scene.Address >> 8));
        board.Write(6, static_cast<uint8_t>(scene.Address));
    }
    board.Write(1, scene.Mask);
    board.Edges.clear();
}

// Runs the scene in calls of `step` dots (0: each call as long as the next access allows).
void Drive(PictureBoard& board, const Scene& scene, uint64_t step) {
    auto runTo = [&](uint64_t dot) {
        if (step == 0) {
            board.Unit.RunTo(dot);
            return;
        }
        while (board.Unit.Dots() < dot) board.Unit.RunTo(std::min(dot, board.Unit.Dots() + step));
    };
    // From vertical blank to the next frame's start, then three frames with the accesses in the
    // first.
    const uint64_t start = board.Unit.NextVblankDot() + 20 * 341;  // inside the pre-render line
    runTo(start);
    const uint64_t frame = start + 341 - static_cast<uint64_t>(board.Unit.LineDot()) -
                           ((board.Unit.State.OddFrame && (scene.Mask & 0x18)) ? 1 : 0);
    for (const Access& access : scene.Accesses) {
        runTo(frame + static_cast<uint64_t>(access.Line * 341 + access.Dot));
        if (access.Value < 0) {
            board.Read(access.Port);
        } else {
            board.Write(access.Port, static_cast<uint8_t>(access.Value));
        }
    }
    runTo(frame + 3 * 89342 + 777);
}

TEST(PictureFastPath, LongRunsGiveTheSameStatePictureAndBusAsDotByDot) {
    const Scene scenes[] = {
        {"8x8, everything shown", 0x00, 0x1E, 0, 0, 0, {}},
        {"8x16, both tables high, clipped, scrolled", 0x38, 0x18, 13, 77, 0, {}},
        {"greyscale and emphasis, scrolled to the corner", 0x08, 0xFF, 250, 239, 0, {}},
        {"sprites only", 0x00, 0x14, 3, 3, 0, {}},
        {"background only", 0x10, 0x0A, 7, 200, 0, {}},
        {"rendering off shows the palette entry v points at", 0x00, 0x00, 0, 0, 0x3F05, {}},
        {"mid-frame writes",
         0x00,
         0x1E,
         5,
         9,
         0,
         {
             {20, 100, 2, -1},     // status read while rendering
             {30, 330, 1, 0x3E},   // emphasis change, clip on
             {40, 50, 7, -1},      // $2007 read while rendering: coarse X and Y step
             {60, 200, 4, 0x11},   // $2004 write while rendering: OAMADDR bumps
             {60, 330, 3, 0x05},   // misaligned OAMADDR for the next line's evaluation
             {80, 250, 1, 0x00},   // rendering off mid-line
             {90, 3, 1, 0x1E},     // and back on
             {150, 257, 6, 0x21},  // a scroll split through $2006
             {150, 259, 6, 0x40},
             {200, 10, 0, 0x20},  // 8x16 from here
             {230, 5, 1, 0x9F},   // another emphasis
         }},
    };
    for (const Scene& scene : scenes) {
        PictureBoard slow;
        Prepare(slow, scene);
        Drive(slow, scene, 1);
        if (scene.Mask & picture_bits::kMaskRendering) {
            EXPECT_GT(slow.Edges.size(), 0u) << scene.Name;
        }
        // Whole lines and idle stretches; tile groups and fetch stretches as a polling loop
        // leaves them (calls of 21 dots); a mix of both.
        for (uint64_t step : {0, 21, 1000}) {
            PictureBoard fast;
            Prepare(fast, scene);
            Drive(fast, scene, step);
            EXPECT_TRUE(fast.Unit.State == slow.Unit.State) << scene.Name << ", step " << step;
            EXPECT_EQ(std::memcmp(fast.Picture, slow.Picture, sizeof fast.Picture), 0)
                << scene.Name << ", step " << step;
            EXPECT_TRUE(fast.Oam == slow.Oam) << scene.Name << ", step " << step;
            EXPECT_TRUE(fast.Edges == slow.Edges) << scene.Name << ", step " << step;
        }
    }
}

TEST(PictureFastPath, ScenesActuallyDrawAndHitAndOverflow) {
    // Guards the comparison above against two equally blank runs.
    const Scene scene = {"8x8, everything shown", 0x00, 0x1E, 0, 0, 0, {}};
    PictureBoard board;
    Prepare(board, scene);
    board.RunUntil(0, 0);
    board.RunUntil(240, 0);
    EXPECT_NE(board.Unit.State.Status & picture_bits::kStatusOverflow, 0);
    int distinct = 0;
    bool seen[256] = {};
    for (const auto& row : board.Picture) {
        for (uint8_t pixel : row) {
            if (!seen[pixel]) ++distinct;
            seen[pixel] = true;
        }
    }
    EXPECT_GT(distinct, 8);
}

}  // namespace
