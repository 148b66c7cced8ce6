// End-to-end runs of our test cartridges through the real zorbel-headless binary, each in a
// fresh temporary folder (the battery file lands in the current folder), checking the exit
// status, the output and the pixels of the snapshot.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "cartridge/cartridge.h"
#include "cartridge/machine_state_file.h"
#include "machine/machine.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/test_archives.h"
#include "tests/tools/picture_files.h"
#include "tools/input_script.h"
#include "zorbel_version.h"

namespace fs = std::filesystem;

namespace {

const fs::path kBinary = ZORBEL_BIN_DIR "/tools/zorbel-headless";
const fs::path kRoms = ZORBEL_ROM_DIR;

// Colour indices of the cartridges' palettes.
constexpr uint8_t kBlack = 0x0F;
constexpr uint8_t kCellOff = 0x16;
constexpr uint8_t kCellOn = 0x30;

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
    std::vector<std::string> OutLines() const {
        std::vector<std::string> lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
};

std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Headless : public ::testing::Test {
protected:
    RunResult Run(const std::vector<std::string>& args) {
        std::string command = "cd " + Quote(dir_.string()) + " && " + Quote(kBinary.string());
        for (const std::string& arg : args) command += " " + Quote(arg);
        command += " >stdout.txt 2>stderr.txt";
        const int raw = std::system(command.c_str());
        RunResult result;
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.out = ReadText(dir_ / "stdout.txt");
        result.err = ReadText(dir_ / "stderr.txt");
        return result;
    }

    // Runs a cartridge for `frames` frames and returns its snapshot.
    IndexedPicture Snapshot(const std::string& rom, int frames, const std::string& input = "") {
        std::vector<std::string> args = {"--frames", std::to_string(frames), "--snapshot",
                                         "shot.bmp"};
        if (!input.empty()) args.insert(args.end(), {"--input", input});
        args.push_back((kRoms / rom).string());
        const RunResult result = Run(args);
        EXPECT_EQ(result.status, 0) << result.err;
        return ReadBmp(dir_ / "shot.bmp");
    }

    ScratchFolder scratch_;
    const fs::path dir_ = scratch_.path();
};

// The cartridges show a byte as eight cells at tile columns 4-11 of a tile row, bit 7 first.
// -1 when a cell is neither lit nor dark.
int CellByte(const IndexedPicture& pic, int tileRow) {
    int value = 0;
    for (int bit = 0; bit < 8; ++bit) {
        const uint8_t color = pic.At(8 * (4 + bit) + 4, 8 * tileRow + 4);
        if (color != kCellOn && color != kCellOff) return -1;
        value = value << 1 | (color == kCellOn ? 1 : 0);
    }
    return value;
}

std::vector<int> CellBytes(const IndexedPicture& pic, int firstRow, int count) {
    std::vector<int> values;
    for (int row = firstRow; row < firstRow + count; ++row) values.push_back(CellByte(pic, row));
    return values;
}

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(Headless, NromPictureHasStillAndScrolledBandsAndBothSpriteSizes) {
    const IndexedPicture pic = Snapshot("nrom_test.nes", 30);
    ASSERT_EQ(pic.pixels.size(), 256u * 240u);
    EXPECT_EQ(pic.colors[kCellOn], 0xFFFFFFu);  // the colour table is the console palette
    const uint8_t statusStripes[] = {kBlack, 0x16, 0x2A, 0x30};    // sub-palette 0
    const uint8_t scrolledStripes[] = {kBlack, 0x12, 0x27, 0x38};  // sub-palette 1
    for (int column = 0; column < 32; ++column) {
        SCOPED_TRACE("tile column " + std::to_string(column));
        // Tile row 3 is above the sprite-0 split: not scrolled.
        if (column != 30) {  // sprite 0 covers tile column 30
            EXPECT_EQ(pic.At(8 * column + 4, 8 * 3 + 4), statusStripes[column % 4]);
        }
        // Below it the band is scrolled by two tiles (and wraps into the mirrored table).
        if (column != 8) {  // the tall sprite covers tile column 8 of tile row 12
            EXPECT_EQ(pic.At(8 * column + 4, 8 * 12 + 4), scrolledStripes[(column + 2) % 4]);
        }
    }
    // Sprite 1 at (160, 16) in the 8x8 band: its top tile, and nothing of the tile below.
    EXPECT_EQ(pic.At(164, 20), 0x24);
    EXPECT_EQ(pic.At(164, 28), kBlack);
    // Sprite 2 at (64, 100) in the 8x16 band: both tiles.
    EXPECT_EQ(pic.At(68, 104), 0x24);
    EXPECT_EQ(pic.At(68, 112), 0x2C);
    // The cartridge counts 14-cycle loops while it waits for the next frame: a frame is 244
    // lines of 115 cycles, less the main loop's own work (about 4000 cycles).
    const int idleLoops = CellByte(pic, 0) * 256 + CellByte(pic, 2);
    EXPECT_LE(idleLoops * 14, 244 * 115);
    EXPECT_GE(idleLoops * 14, 244 * 115 - 6000);
    // Sprite 0, the split marker, at (240, 24); no button pressed.
    EXPECT_EQ(pic.At(244, 28), kCellOn);
    EXPECT_EQ(CellByte(pic, 1), 0);
}

TEST_F(Headless, InputScriptReachesTheJoypad) {
    // The cartridge shows joypad 1 as A, B, Select, Start, Up, Down, Left, Right.
    const struct {
        const char* script;
        int shown;
    } cases[] = {
        {"5:Start+Right", 0x11},
        {"5:A+B", 0xC0},
        {"5:Select+Start+Up+Down+Left+Right", 0x3F},
        {"5:A,10:", 0x00},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CellByte(Snapshot("nrom_test.nes", 30, c.script), 1), c.shown) << c.script;
    }
    // Right held from frame 5 moves sprite 3 away from (128, 150).
    EXPECT_EQ(Snapshot("nrom_test.nes", 30).At(132, 154), kCellOn);
    EXPECT_NE(Snapshot("nrom_test.nes", 30, "5:Right").At(132, 154), kCellOn);
}

TEST_F(Headless, LogAndExitStatusOfANormalRun) {
    const RunResult result = Run({"--log", (kRoms / "nrom_test.nes").string()});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const std::vector<std::string> expected = {
        "",
        "Loading Cartridge : \"nrom_test.nes\".",
        "iNES file format found.",
        "[1] of PRG Rom",
        "[1] of CHR Ram",
        "Size of the cartridge : [24 Kb]",
        "Resetting 6502 engine ...",
        "6502 engine started.",
        "Cartridge discharged.",
    };
    EXPECT_EQ(result.OutLines(), expected);
}

TEST_F(Headless, MidiLogShowsTheCartridgesNotes) {
    const RunResult result = Run({"--midi-log", "--midi", "notes.mid", "--frames", "40",
                                  (kRoms / "nrom_test.nes").string()});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> expected = {
        // the tone generator: program 80 on channels 0-3
        "midi 000050c0",
        "midi 000050c1",
        "midi 000050c2",
        "midi 000050c3",
        // boot: period 253 on channel 0, low byte (silent) then high byte (length index 1)
        "midi 000049c0",
        "midi 00004490",
        "midi 000049c0",
        "midi 00404490",
        // the same on channel 2
        "midi 000049c0",
        "midi 00004492",
        "midi 000049c0",
        "midi 00404492",
        // frame 30: length index 0 ends both notes
        "midi 000049c0",
        "midi 00004490",
        "midi 000049c0",
        "midi 00004492",
    };
    EXPECT_EQ(result.OutLines(), expected);
    // --midi records the same messages as a Standard MIDI File.
    const std::vector<uint8_t> recording = ReadAll(dir_ / "notes.mid");
    ASSERT_GE(recording.size(), 4u);
    EXPECT_EQ(std::string(recording.begin(), recording.begin() + 4), "MThd");
}

TEST_F(Headless, BatteryCounterSurvivesTwoRuns) {
    const std::string rom = (kRoms / "battery_test.nes").string();
    for (int boot = 1; boot <= 2; ++boot) {
        SCOPED_TRACE("boot " + std::to_string(boot));
        const RunResult result = Run({"--log", "--frames", "20", "--snapshot", "shot.bmp", rom});
        ASSERT_EQ(result.status, 0) << result.err;
        const std::vector<std::string> lines = result.OutLines();
        EXPECT_TRUE(Contains(lines, "A backed memory has been found."));
        EXPECT_EQ(Contains(lines, "Loading backed memory file \"battery_test.sav\"."), boot == 2);
        EXPECT_TRUE(Contains(lines, "Saving backed memory file \"battery_test.sav\"."));
        EXPECT_EQ(CellByte(ReadBmp(dir_ / "shot.bmp"), 4), boot);
        const std::vector<uint8_t> save = ReadAll(dir_ / "battery_test.sav");
        ASSERT_EQ(save.size(), 8192u);
        EXPECT_EQ(save[0], boot);
        EXPECT_EQ(std::count(save.begin() + 1, save.end(), 0), 8191);
    }
}

// Rows 2-5: the program units at $8000, $A000, $C000, $E000. Rows 8-15: the character units
// of pattern windows 0-7 (not shown by the character-RAM cartridge). Button A steps each
// cartridge to its next bank choice.
TEST_F(Headless, BankSwitchingCartridgesShowTheirBanks) {
    const struct {
        const char* rom;
        const char* input;
        std::vector<int> prg;
        std::vector<int> chr;
    } cases[] = {
        {"mapper2_test.nes", "", {10, 11, 14, 15}, {}},
        {"mapper2_test.nes", "5:A,6:", {12, 13, 14, 15}, {}},
        {"mapper3_test.nes", "", {0, 1, 2, 3}, {16, 17, 18, 19, 20, 21, 22, 23}},
        {"mapper3_test.nes", "5:A,6:", {0, 1, 2, 3}, {24, 25, 26, 27, 28, 29, 30, 31}},
        {"mmc1_test.nes", "", {6, 7, 14, 15}, {12, 13, 14, 15, 16, 17, 18, 19}},
        {"mmc1_test.nes", "5:A,6:", {8, 9, 14, 15}, {16, 17, 18, 19, 12, 13, 14, 15}},
        {"mmc3_test.nes", "", {5, 9, 14, 15}, {10, 11, 20, 21, 40, 41, 42, 43}},
        {"mmc3_test.nes", "5:A,6:", {6, 10, 14, 15}, {12, 13, 24, 25, 48, 49, 50, 51}},
        {"mapper7_test.nes", "", {8, 9, 10, 11}, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"mapper7_test.nes", "5:A,6:", {12, 13, 14, 15}, {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rom) + " input \"" + c.input + "\"");
        const IndexedPicture pic = Snapshot(c.rom, 20, c.input);
        if (pic.pixels.empty()) continue;
        EXPECT_EQ(CellBytes(pic, 2, 4), c.prg);
        if (!c.chr.empty()) {
            EXPECT_EQ(CellBytes(pic, 8, 8), c.chr);
        }
    }
}

TEST_F(Headless, PngSnapshotHoldsTheSamePictureAsTheBmp) {
    const std::string rom = (kRoms / "nrom_test.nes").string();
    ASSERT_EQ(Run({"--frames", "10", "--snapshot", "shot.bmp", rom}).status, 0);
    ASSERT_EQ(Run({"--frames", "10", "--snapshot", "shot.png", rom}).status, 0);
    const IndexedPicture bmp = ReadBmp(dir_ / "shot.bmp");
    const IndexedPicture png = DecodePng(ReadAll(dir_ / "shot.png"));
    EXPECT_EQ(png.width, 256);
    EXPECT_EQ(png.height, 240);
    EXPECT_EQ(png.pixels, bmp.pixels);
    EXPECT_EQ(png.colors, bmp.colors);
    // The name's extension chooses the format, in any case.
    ASSERT_EQ(Run({"--frames", "10", "--snapshot", "upper.PNG", rom}).status, 0);
    EXPECT_EQ(ReadAll(dir_ / "upper.PNG"), ReadAll(dir_ / "shot.png"));
}

// A zipped cartridge runs as the plain one; the log names the archive and the member.
TEST_F(Headless, ZippedCartridgeRunsToTheSamePicture) {
    const std::vector<uint8_t> rom = ReadAll(kRoms / "nrom_test.nes");
    WriteArchive(dir_ / "games.zip", ArchiveKind::Zip,
                 {{.name = "readme.txt", .bytes = {'h', 'i'}}, {.name = "nrom.nes", .bytes = rom}});
    ASSERT_EQ(Run({"--frames", "30", "--snapshot", "plain.bmp", (kRoms / "nrom_test.nes").string()})
                  .status,
              0);
    const RunResult zipped =
        Run({"--log", "--frames", "30", "--snapshot", "zipped.bmp", "games.zip"});
    ASSERT_EQ(zipped.status, 0) << zipped.err;
    EXPECT_EQ(ReadAll(dir_ / "zipped.bmp"), ReadAll(dir_ / "plain.bmp"));
    const std::vector<std::string> lines = zipped.OutLines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[1], "Loading Cartridge : \"nrom.nes\".");
    EXPECT_EQ(lines[2], "Reading \"nrom.nes\" from \"games.zip\".");
    EXPECT_EQ(lines[3], "iNES file format found.");
}

// However the member is named, its battery file is made in the current folder.
TEST_F(Headless, BatteryFileOfAnArchivedCartridgeStaysInTheCurrentFolder) {
    const std::vector<uint8_t> rom = ReadAll(kRoms / "battery_test.nes");
    fs::create_directories(dir_ / "inner" / "deeper");
    WriteArchive(dir_ / "inner" / "deeper" / "climb.7z", ArchiveKind::SevenZip,
                 {{.name = "../../evil.nes", .bytes = rom}});
    WriteArchive(dir_ / "inner" / "deeper" / "folder.zip", ArchiveKind::Zip,
                 {{.name = "dir/x.nes", .bytes = rom}});
    const RunResult climb = Run({"--frames", "5", "inner/deeper/climb.7z"});
    ASSERT_EQ(climb.status, 0) << climb.err;
    const RunResult folder = Run({"--frames", "5", "inner/deeper/folder.zip"});
    ASSERT_EQ(folder.status, 0) << folder.err;
    std::vector<std::string> saves;
    for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
        if (entry.path().extension() == ".sav") saves.push_back(fs::relative(entry.path(), dir_));
    }
    std::sort(saves.begin(), saves.end());
    EXPECT_EQ(saves, (std::vector<std::string>{"evil.sav", "x.sav"}));
    EXPECT_FALSE(fs::exists(dir_ / ".." / ".." / "evil.sav"));
}

TEST_F(Headless, ArchiveWithoutAnImageIsAFileError) {
    WriteArchive(dir_ / "docs.zip", ArchiveKind::Zip, {{.name = "readme.txt", .bytes = {'h'}}});
    const RunResult result = Run({"docs.zip"});
    EXPECT_EQ(result.status, 3);
    EXPECT_NE(result.err.find("The archive \"docs.zip\" holds no .nes image."), std::string::npos)
        << result.err;
}

TEST_F(Headless, TraceListsEveryInstructionWithoutChangingTheRun) {
    const std::string rom = (kRoms / "nrom_test.nes").string();
    ASSERT_EQ(Run({"--frames", "10", "--snapshot", "plain.bmp", rom}).status, 0);
    ASSERT_EQ(
        Run({"--frames", "10", "--snapshot", "traced.bmp", "--trace", "trace.txt", rom}).status, 0);
    EXPECT_EQ(ReadAll(dir_ / "traced.bmp"), ReadAll(dir_ / "plain.bmp"));

    std::istringstream trace(ReadText(dir_ / "trace.txt"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(trace, line);) lines.push_back(line);
    ASSERT_GT(lines.size(), 10u);
    const std::regex format(
        "[0-9A-F]{4} [0-9A-F]{2} A=[0-9A-F]{2} X=[0-9A-F]{2} Y=[0-9A-F]{2} "
        "P=[0-9A-F]{2} S=[0-9A-F]{2}");
    for (const std::string& line : lines) ASSERT_TRUE(std::regex_match(line, format)) << line;
    // The reset code: SEI, CLD, LDX #$FF, TXS from the reset state.
    EXPECT_EQ(lines[0].substr(4), " 78 A=00 X=00 Y=00 P=22 S=FF");
    EXPECT_EQ(lines[1].substr(4, 3), " D8");
    EXPECT_EQ(lines[2].substr(4, 3), " A2");
    EXPECT_EQ(lines[3].substr(4), " 9A A=00 X=FF Y=00 P=A4 S=FF");
}

// The trace runs the loop on the record, which never skips a waiting loop's passes: every
// cartridge of ours must leave the same log, MIDI log and picture with it as without it.
TEST_F(Headless, EveryCartridgeRunsTheSameWithATrace) {
    // Input for the cartridges that read the joypad; the demo gets a short game.
    const std::map<std::string, std::string> inputs = {
        {"demo.nes", "10:Start,20:,40:Right,60:A+Right,70:Right,90:Left,100:"},
        {"nrom_test.nes", "5:Start+Right,30:A,50:"},
    };
    std::vector<fs::path> roms;
    for (const auto& entry : fs::directory_iterator(kRoms)) {
        if (entry.path().extension() == ".nes") roms.push_back(entry.path());
    }
    std::sort(roms.begin(), roms.end());
    ASSERT_TRUE(std::count(roms.begin(), roms.end(), kRoms / "demo.nes"));
    ASSERT_TRUE(std::count(roms.begin(), roms.end(), kRoms / "mirror_loop_test.nes"));
    for (const fs::path& rom : roms) {
        SCOPED_TRACE(rom.filename().string());
        // The chip sound too: each sound write is placed at its cycle, which both loops count
        // alike.
        std::vector<std::string> args = {"--log",      "--midi-log", "--frames", "120",
                                         "--snapshot", "shot.bmp",   "--wav",    "sound.wav"};
        if (auto input = inputs.find(rom.filename().string()); input != inputs.end()) {
            args.insert(args.end(), {"--input", input->second});
        }
        // Each run in an empty folder, so that a battery file from the first does not change
        // the second.
        auto run = [&](bool traced) {
            for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
            std::vector<std::string> all = args;
            // The trace itself is checked above; here it only picks the loop.
            if (traced) all.insert(all.end(), {"--trace", "/dev/null"});
            all.push_back(rom.string());
            const RunResult result = Run(all);
            EXPECT_EQ(result.status, 0) << result.err;
            return std::tuple{result.out, ReadAll(dir_ / "shot.bmp"), ReadAll(dir_ / "sound.wav")};
        };
        const auto [plainOut, plainShot, plainSound] = run(false);
        const auto [tracedOut, tracedShot, tracedSound] = run(true);
        EXPECT_FALSE(plainShot.empty());
        EXPECT_FALSE(plainSound.empty());
        EXPECT_EQ(tracedOut, plainOut);
        EXPECT_TRUE(tracedShot == plainShot);
        EXPECT_TRUE(tracedSound == plainSound);
    }
}

TEST_F(Headless, StatsLineComesLast) {
    const RunResult result =
        Run({"--log", "--stats", "--frames", "30", (kRoms / "nrom_test.nes").string()});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> lines = result.OutLines();
    ASSERT_FALSE(lines.empty());
    // One frame in three is drawn: frames 1, 4, ..., 28.
    EXPECT_TRUE(std::regex_match(lines.back(),
                                 std::regex(R"(frames=30 drawn=10 seconds=[0-9.]+ fps=[0-9.]+)")))
        << lines.back();
}

TEST_F(Headless, DrawingEveryFrameDrawsAsManyAsRun) {
    const RunResult result = Run(
        {"--draw-every-frame", "--stats", "--frames", "30", (kRoms / "nrom_test.nes").string()});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> lines = result.OutLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(std::regex_match(lines.back(),
                                 std::regex(R"(frames=30 drawn=30 seconds=[0-9.]+ fps=[0-9.]+)")))
        << lines.back();
}

// No cartridge of ours reads joypad 2, so the state after the last frame shows what both
// joypads were sampled as.
TEST_F(Headless, BothInputScriptsReachTheirJoypads) {
    const fs::path rom = kRoms / "nrom_test.nes";
    ASSERT_EQ(Run({"--input", "0:A,3:B+Up", "--input2", "0:Select,3:Start+Left", "--frames", "5",
                   "--save-state", "pads.state", rom.string()})
                  .status,
              0);
    Host host;
    auto machine = std::make_unique<Machine>(host);
    ASSERT_TRUE(LoadCartridge(*machine, rom) && PrepareCartridge(*machine));
    const StateLoadResult loaded = LoadMachineState(*machine, ReadStateFile(dir_ / "pads.state"));
    ASSERT_TRUE(loaded) << loaded.reason;
    EXPECT_EQ(machine->Pad1State, kPadB | kPadUp);
    EXPECT_EQ(machine->Pad2State, kPadStart | kPadLeft);

    const RunResult bad = Run({"--input2", "5:Jump", rom.string()});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--input2: "), std::string::npos) << bad.err;
}

TEST_F(Headless, VersionIsPrintedWithoutARom) {
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--version"}, {"--frames", "3", "--version"}}) {
        const RunResult result = Run(args);
        EXPECT_EQ(result.status, 0) << ::testing::PrintToString(args);
        EXPECT_EQ(result.out, std::string("Zorbel ") + kZorbelVersion + "\n");
        EXPECT_EQ(result.err, "");
    }
}

TEST_F(Headless, RefusedCartridgesExitWithOneAndTheReason) {
    {
        std::ofstream(dir_ / "text.nes") << "This is not a cartridge image at all.";
        const RunResult result = Run({"text.nes"});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "Unsupported file format.\n");
    }
    {
        std::vector<uint8_t> image = {'N', 'E', 'S', 0x1A, 1, 1, 0xC0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        image.resize(16 + 16384 + 8192);
        std::ofstream(dir_ / "m12.nes", std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), std::ssize(image));
        const RunResult result = Run({"m12.nes"});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "Mapper 12 is not supported.\n");
    }
}

TEST_F(Headless, UsageAndFileErrors) {
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{},
                                               {"--frames", "many", "x.nes"},
                                               {"--input", "5:Jump", "x.nes"},
                                               {"--bogus", "x.nes"}}) {
        const RunResult result = Run(args);
        EXPECT_EQ(result.status, 2) << ::testing::PrintToString(args);
        EXPECT_NE(result.err.find("usage: zorbel-headless"), std::string::npos);
    }
    const RunResult missing = Run({"absent.nes"});
    EXPECT_EQ(missing.status, 3);
    EXPECT_NE(missing.err.find("absent.nes"), std::string::npos) << missing.err;

    const RunResult badSnapshot =
        Run({"--snapshot", "no/such/folder/shot.bmp", (kRoms / "nrom_test.nes").string()});
    EXPECT_EQ(badSnapshot.status, 3);
    EXPECT_NE(badSnapshot.err.find("shot.bmp"), std::string::npos) << badSnapshot.err;
}

}  // namespace
