// Our cartridges that check picture-unit details in the whole console (roms/console): each runs
// from reset and leaves its verdict at $6000.
#include <gtest/gtest.h>

#include "tests/cartridge/board_rom_run.h"
#include "tests/support/scratch_folder.h"

namespace {

// Rendering turned off among a visible line's sprite fetches: the fetched row of OAM is copied
// over row 0, as the cartridge reads back through $2004 in the next vertical blank.
TEST(PictureRoms, OamCorruptionWhenRenderingIsTurnedOffMidLine) {
    CurrentScratchFolder folder;
    BoardRomRun run("oam_corruption_test");
    EXPECT_EQ(run.Verdict(), "");
}

}  // namespace
