// The picture unit's frame timing: where the vertical-blank flag is set and cleared, the $2002
// read race, NMI output, the odd frame's skipped dot and the predicted vertical-blank dot.
#include <gtest/gtest.h>

#include "console_ppu/picture_unit_bits.h"
#include "picture_board.h"

namespace {

using namespace picture_bits;

bool VblankFlag(const PictureBoard& board) {
    return (board.Unit.State.Status & kStatusVblank) != 0;
}

TEST(PictureTiming, VblankFlagIsSetAtLine241Dot1AndClearedAtPreRenderDot1AfterTheSpriteFlags) {
    PictureBoard board;
    board.Settle();
    board.RunUntil(241, 1);
    EXPECT_FALSE(VblankFlag(board));
    const uint64_t predicted = board.Unit.NextVblankDot();
    board.Unit.RunTo(board.Unit.Dots() + 1);
    EXPECT_TRUE(VblankFlag(board));
    EXPECT_EQ(board.Unit.Dots(), predicted);

    // Sprite 0 hit and overflow clear on dot 0 of the pre-render line, the vblank flag on dot 1.
    board.Unit.State.Status |= kStatusSpriteZeroHit | kStatusOverflow;
    board.RunUntil(261, 0);
    EXPECT_EQ(board.Unit.State.Status & kStatusFlags, kStatusFlags);
    board.Unit.RunTo(board.Unit.Dots() + 1);
    EXPECT_EQ(board.Unit.State.Status & kStatusFlags, kStatusVblank);
    board.Unit.RunTo(board.Unit.Dots() + 1);
    EXPECT_EQ(board.Unit.State.Status & kStatusFlags, 0);
}

TEST(PictureTiming, ReadingStatusOneDotBeforeTheFlagSuppressesItForTheFrame) {
    struct Case {
        int Dot;        // the next dot to execute when $2002 is read
        bool ReadsSet;  // bit 7 of the read
        bool SetAfter;  // the flag stands at dot 10 (before any other read)
    };
    const Case cases[] = {{0, false, true}, {1, false, false}, {2, true, false}, {3, true, false}};
    for (const Case& c : cases) {
        PictureBoard board;
        board.Settle();
        board.Write(0, kControlNmi);
        board.RunUntil(241, c.Dot);
        EXPECT_EQ((board.Read(2) & kStatusVblank) != 0, c.ReadsSet) << "dot " << c.Dot;
        board.RunUntil(241, 10);
        EXPECT_EQ(VblankFlag(board), c.SetAfter) << "dot " << c.Dot;
        EXPECT_EQ(board.Unit.NmiOutput(), c.SetAfter) << "dot " << c.Dot;
        // The next frame sets the flag as usual.
        board.RunUntil(241, 2);
        EXPECT_TRUE(VblankFlag(board)) << "dot " << c.Dot;
    }
}

TEST(PictureTiming, NmiOutputFollowsFlagAndEnable) {
    PictureBoard board;
    board.Settle();
    board.RunUntil(241, 5);
    EXPECT_TRUE(VblankFlag(board));
    EXPECT_FALSE(board.Unit.NmiOutput());
    board.Write(0, kControlNmi);  // enabling while the flag stands raises the output at once
    EXPECT_TRUE(board.Unit.NmiOutput());
    board.Write(0, 0);
    EXPECT_FALSE(board.Unit.NmiOutput());
    board.Write(0, kControlNmi);
    board.Read(2);
    EXPECT_FALSE(board.Unit.NmiOutput());
}

TEST(PictureTiming, OddFramesAreOneDotShortOnlyWhileRendering) {
    for (uint8_t mask : {uint8_t{0x00}, uint8_t{0x08}, uint8_t{0x10}}) {
        PictureBoard board;
        board.Settle();
        board.Write(1, mask);
        board.RunUntil(0, 0);
        std::vector<uint64_t> lengths;
        bool odd = board.Unit.State.OddFrame;
        uint64_t start = board.Unit.Dots();
        for (int frame = 0; frame < 4; ++frame) {
            board.RunUntil(100, 0);
            board.RunUntil(0, 0);
            lengths.push_back(board.Unit.Dots() - start);
            start = board.Unit.Dots();
        }
        for (int frame = 0; frame < 4; ++frame) {
            const bool short_frame = mask != 0 && odd;
            EXPECT_EQ(lengths[frame], short_frame ? 89341u : 89342u)
                << "mask " << int{mask} << " frame " << frame;
            odd = !odd;
        }
    }
}

TEST(PictureTiming, NextVblankDotPredictsTheSetFromAnyPosition) {
    for (uint8_t mask : {uint8_t{0x00}, uint8_t{0x18}}) {
        PictureBoard board;
        board.Settle();
        board.Write(1, mask);
        const int positions[][2] = {{0, 0},     {120, 7},   {241, 0},   {241, 1},  {241, 2},
                                    {250, 100}, {261, 338}, {261, 339}, {261, 340}};
        for (int round = 0; round < 2; ++round) {  // both frame parities
            for (const auto& position : positions) {
                board.RunUntil(position[0], position[1]);  // (261,340) waits for an even frame
                const uint64_t predicted = board.Unit.NextVblankDot();
                board.Unit.RunTo(predicted - 1);
                board.Unit.State.Status = 0;
                board.Unit.RunTo(predicted);
                EXPECT_TRUE(VblankFlag(board)) << position[0] << "," << position[1];
                EXPECT_EQ(board.Unit.Line(), 241);
                EXPECT_EQ(board.Unit.LineDot(), 2);
            }
        }
    }
}

}  // namespace
