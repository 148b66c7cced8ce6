// The headless runner's console-model options end to end: --model, --dump, the input script's
// Reset, and the console model's trace, through the real zorbel-headless binary.
#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "console_ppu/ntsc_palette.h"
#include "tests/robustness/headless_process.h"
#include "tests/tools/picture_files.h"

namespace {

const fs::path kRoms = ZORBEL_ROM_DIR;
const fs::path kTestRoms = fs::path(ZORBEL_SHARED_DIR) / "test-roms";
constexpr size_t kProcessorBytes = 0x10000;
constexpr size_t kDumpBytes = kProcessorBytes + 0x4000;

class HeadlessConsole : public ::testing::Test {
protected:
    ProcessResult Run(const std::string& args) {
        return RunIn(work_.path(), outputs_.path(), args);
    }
    fs::path At(const std::string& name) const { return work_.path() / name; }

private:
    ScratchFolder work_;
    ScratchFolder outputs_;
};

// In both models the dump is the memory a program sees: the program ROM at $8000 (our mapper-0
// cartridge holds 32 KB), nothing at $2000-$5FFF, the pattern tables from the character ROM.
TEST_F(HeadlessConsole, DumpShowsTheMappedMemoryInBothModels) {
    const std::vector<uint8_t> image = ReadBytes(kRoms / "nrom_test.nes");
    ASSERT_GE(image.size(), 16u + 0x4000);
    for (const std::string model : {"bands", "console"}) {
        SCOPED_TRACE(model);
        const ProcessResult run = Run("--model " + model + " --frames 10 --dump dump.bin " +
                                      Quote((kRoms / "nrom_test.nes").string()));
        ASSERT_EQ(run.status, 0) << run.err;
        const std::vector<uint8_t> dump = ReadBytes(At("dump.bin"));
        ASSERT_EQ(dump.size(), kDumpBytes);
        const size_t prgBanks = image[4];
        for (size_t a = 0x8000; a < 0x10000; ++a) {
            const size_t offset = 16 + (a - 0x8000) % (prgBanks * 0x4000);
            ASSERT_EQ(dump[a], image[offset]) << std::hex << a;
        }
        for (size_t a = 0x2000; a < 0x6000; ++a) ASSERT_EQ(dump[a], 0) << std::hex << a;
        if (image[5] > 0) {
            const size_t chr = 16 + prgBanks * 0x4000;
            for (size_t a = 0; a < 0x2000; ++a) {
                ASSERT_EQ(dump[kProcessorBytes + a], image[chr + a]) << std::hex << a;
            }
        }
    }
}

TEST_F(HeadlessConsole, UnknownModelIsAUsageError) {
    const ProcessResult run = Run("--model cycles " + Quote((kRoms / "nrom_test.nes").string()));
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("--model needs bands or console"), std::string::npos) << run.err;
}

// A cartridge that asks for the reset button passes only if the script's Reset reaches the
// console; its verdict comes back through the dump.
TEST_F(HeadlessConsole, ResetItemPressesTheResetButton) {
    const fs::path rom = kTestRoms / "cpu_reset" / "registers.nes";
    ASSERT_TRUE(fs::exists(rom)) << rom;
    const ProcessResult run =
        Run("--model console --log --frames 400 --input 300:Reset --dump "
            "dump.bin " +
            Quote(rom.string()));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<uint8_t> dump = ReadBytes(At("dump.bin"));
    ASSERT_EQ(dump.size(), kDumpBytes);
    EXPECT_EQ(dump[0x6001], 0xDE);
    EXPECT_EQ(dump[0x6000], 0x00) << "status";
    size_t resets = 0;
    for (const std::string& line : Lines(run.out)) resets += line == "Resetting 6502 engine ...";
    EXPECT_EQ(resets, 2u);  // power-on and the button
}

// The console model's trace adds the processor cycle and the picture unit's position, and a
// traced run is the same run.
TEST_F(HeadlessConsole, TraceShowsCyclesAndDotsWithoutChangingTheRun) {
    const std::string rom = Quote((kRoms / "demo.nes").string());
    ASSERT_EQ(Run("--model console --frames 20 --input 5:Start --dump plain.bin " + rom).status, 0);
    fs::remove(At("demo.sav"));  // the second run starts as the first did
    const ProcessResult traced = Run(
        "--model console --frames 20 --input 5:Start --trace trace.txt --dump traced.bin " + rom);
    ASSERT_EQ(traced.status, 0) << traced.err;
    EXPECT_EQ(ReadBytes(At("plain.bin")), ReadBytes(At("traced.bin")));
    const std::vector<std::string> lines = Lines(ReadText(At("trace.txt")));
    ASSERT_GT(lines.size(), 1000u);
    const std::regex shape(
        R"([0-9A-F]{4} [0-9A-F]{2} A=[0-9A-F]{2} X=[0-9A-F]{2} Y=[0-9A-F]{2} P=[0-9A-F]{2} )"
        R"(S=[0-9A-F]{2} CYC=\d+ PPU=[ \d]{3},[ \d]{3})");
    EXPECT_TRUE(std::regex_match(lines[0], shape)) << lines[0];
    EXPECT_TRUE(std::regex_match(lines.back(), shape)) << lines.back();
    // The reset sequence takes seven cycles before the first instruction.
    EXPECT_NE(lines[0].find(" CYC=7 "), std::string::npos) << lines[0];
}

// A console-model snapshot shows the console's colours, in the PNG and in the bitmap alike.
TEST_F(HeadlessConsole, SnapshotsAreInTheConsolesColours) {
    const std::string rom = Quote((kRoms / "nrom_test.nes").string());
    ASSERT_EQ(Run("--model console --frames 30 --snapshot shot.png " + rom).status, 0);
    fs::remove(At("nrom_test.sav"));
    ASSERT_EQ(Run("--model console --frames 30 --snapshot shot.bmp " + rom).status, 0);
    const IndexedPicture png = DecodePng(ReadAll(At("shot.png")));
    const IndexedPicture bmp = ReadBmp(At("shot.bmp"));
    ASSERT_EQ(png.width, 256);
    ASSERT_EQ(bmp.pixels.size(), png.pixels.size());
    const std::set<uint32_t> console(ConsoleColors().begin(), ConsoleColors().end());
    std::set<uint32_t> shown;
    for (size_t i = 0; i < png.pixels.size(); ++i) {
        const uint32_t color = png.colors[png.pixels[i]] & 0xFFFFFF;
        ASSERT_TRUE(console.count(color)) << std::hex << color << " at " << std::dec << i;
        ASSERT_EQ(bmp.colors[bmp.pixels[i]] & 0xFFFFFF, color) << i;
        shown.insert(color);
    }
    EXPECT_GT(shown.size(), 2u);  // a picture, not a blank screen
}

}  // namespace
