// The demo cartridge played through zorbel-headless: the sprite-0 split holds the status bar
// while the playfield scrolls, the tune and effects reach MIDI, and the high score survives in
// the battery file and is shown again.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

const fs::path kRunner = fs::path(ZORBEL_BIN_DIR) / "tools" / "zorbel-headless";
const fs::path kDemo = fs::path(ZORBEL_ROM_DIR) / "demo.nes";

constexpr int kWidth = 256;
constexpr int kHeight = 240;
constexpr int kStatusLines = 24;  // tile rows 0-2
constexpr int kLastDrawnLine = 238;
// Status-bar cells holding the six-digit numbers (tile row 1).
constexpr int kScoreColumn = 7;
constexpr int kHiColumn = 18;
constexpr int kNumberRow = 1;

constexpr size_t kSaveSize = 8192;
constexpr uint8_t kSignature = 'Z';
constexpr uint8_t kCheckSeed = 0xA5;

std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct RunResult {
    int status = -1;
    std::string output;
};

// Runs the demo in `dir`, where its battery file lives, with the given runner options.
RunResult RunDemo(const fs::path& dir, const std::string& options) {
    const std::string command = "cd '" + dir.string() + "' && '" + kRunner.string() + "' " +
                                options + " '" + kDemo.string() + "' 2>&1";
    RunResult run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer;
    size_t count;
    while ((count = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        run.output.append(buffer.data(), count);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The frame picture of a snapshot: one colour index per pixel, top row first.
struct Picture {
    std::vector<uint8_t> pixels;
    uint8_t At(int x, int y) const { return pixels[y * kWidth + x]; }
};

std::optional<Picture> ReadSnapshot(const fs::path& path) {
    const std::vector<uint8_t> bmp = ReadFile(path);
    if (bmp.size() < 54) return std::nullopt;
    auto u32 = [&](size_t at) {
        return uint32_t(bmp[at]) | uint32_t(bmp[at + 1]) << 8 | uint32_t(bmp[at + 2]) << 16 |
               uint32_t(bmp[at + 3]) << 24;
    };
    const uint32_t offset = u32(10);
    const int32_t width = int32_t(u32(18));
    const int32_t height = int32_t(u32(22));
    const int bits = bmp[28] | bmp[29] << 8;
    if (width != kWidth || (height != kHeight && height != -kHeight) || bits != 8 ||
        offset + size_t(kWidth) * kHeight > bmp.size())
        return std::nullopt;
    Picture picture;
    picture.pixels.resize(size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        const int stored = height > 0 ? kHeight - 1 - y : y;
        std::copy_n(bmp.begin() + offset + size_t(stored) * kWidth, kWidth,
                    picture.pixels.begin() + size_t(y) * kWidth);
    }
    return picture;
}

// The digit glyphs as the cartridge holds them: tile '0' + d, drawn in colour 1 only, so one
// bit plane gives every lit pixel.
std::array<std::array<uint8_t, 8>, 10> DigitGlyphs() {
    const std::vector<uint8_t> image = ReadFile(kDemo);
    std::array<std::array<uint8_t, 8>, 10> glyphs{};
    if (image.size() < 16 + 16384 + 8192) return glyphs;
    const size_t chr = 16 + size_t(image[4]) * 16384;
    for (int d = 0; d < 10; ++d)
        for (int r = 0; r < 8; ++r) glyphs[d][r] = image[chr + ('0' + d) * 16 + r];
    return glyphs;
}

// Reads the six-digit number shown from cell (column, row) on; nullopt if a cell is no digit.
std::optional<long> ShownNumber(const Picture& picture, int column, int row) {
    static const auto glyphs = DigitGlyphs();
    const uint8_t backdrop = picture.At(0, row * 8);  // cell 0 of the row is blank
    long value = 0;
    for (int cell = 0; cell < 6; ++cell) {
        std::optional<int> digit;
        for (int d = 0; d < 10 && !digit; ++d) {
            bool same = true;
            for (int r = 0; r < 8 && same; ++r)
                for (int b = 0; b < 8 && same; ++b) {
                    const bool lit = (glyphs[d][r] >> (7 - b)) & 1;
                    const int x = (column + cell) * 8 + b;
                    same = lit == (picture.At(x, row * 8 + r) != backdrop);
                }
            if (same) digit = d;
        }
        if (!digit) return std::nullopt;
        value = value * 10 + *digit;
    }
    return value;
}

struct SaveRecord {
    uint8_t signature = 0;
    std::array<uint8_t, 6> digits{};
    uint8_t check = 0;
};

std::vector<uint8_t> SaveImage(const SaveRecord& record) {
    std::vector<uint8_t> ram(kSaveSize, 0);
    ram[0] = record.signature;
    std::copy(record.digits.begin(), record.digits.end(), ram.begin() + 1);
    ram[7] = record.check;
    return ram;
}

uint8_t CheckByte(const std::array<uint8_t, 6>& digits) {
    unsigned sum = kCheckSeed;
    for (uint8_t d : digits) sum += d;
    return uint8_t(sum);
}

// The high score held by a battery file, if the file carries a valid record.
std::optional<long> SavedHighScore(const fs::path& file) {
    const std::vector<uint8_t> ram = ReadFile(file);
    if (ram.size() != kSaveSize || ram[0] != kSignature) return std::nullopt;
    std::array<uint8_t, 6> digits;
    long value = 0;
    for (int i = 0; i < 6; ++i) {
        digits[i] = ram[1 + i];
        if (digits[i] > 9) return std::nullopt;
        value = value * 10 + digits[i];
    }
    if (ram[7] != CheckByte(digits)) return std::nullopt;
    return value;
}

// Smallest whole-tile shift k (1-31) for which `later` shows `earlier` moved k tiles left on
// lines first..last; 0 when none does.
int ScrolledTiles(const Picture& earlier, const Picture& later, int first, int last) {
    for (int k = 1; k < 32; ++k) {
        bool match = true;
        for (int y = first; y <= last && match; ++y)
            for (int x = 0; x + 8 * k < kWidth && match; ++x)
                match = later.At(x, y) == earlier.At(x + 8 * k, y);
        if (match) return k;
    }
    return 0;
}

// MIDI short messages from --midi-log lines ("midi " and 8 hex digits, status byte lowest).
std::vector<uint32_t> MidiMessages(const std::string& output) {
    std::vector<uint32_t> messages;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind("midi ", 0) == 0)
            messages.push_back(static_cast<uint32_t>(std::stoul(line.substr(5), nullptr, 16)));
    return messages;
}

class DemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(kRunner)) << kRunner;
        ASSERT_TRUE(fs::exists(kDemo)) << kDemo;
    }

    Picture Snapshot(const std::string& options, const std::string& name = "shot.bmp") {
        const RunResult run = RunDemo(dir.path(), options + " --snapshot " + name);
        EXPECT_EQ(run.status, 0) << run.output;
        std::optional<Picture> picture = ReadSnapshot(dir.path() / name);
        EXPECT_TRUE(picture) << "no readable snapshot";
        return picture.value_or(Picture{std::vector<uint8_t>(size_t(kWidth) * kHeight)});
    }

    ScratchFolder dir;
};

TEST_F(DemoTest, StatusBarHoldsStillWhileThePlayfieldScrolls) {
    // The title screen scrolls the cave on its own; no input is needed.
    const Picture earlier = Snapshot("--frames 150", "early.bmp");
    const Picture later = Snapshot("--frames 182", "late.bmp");

    for (int y = 0; y < kStatusLines; ++y)
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(earlier.At(x, y), later.At(x, y)) << "status bar moved at " << x << "," << y;
    EXPECT_EQ(ShownNumber(later, kScoreColumn, kNumberRow), 0);
    EXPECT_EQ(ShownNumber(later, kHiColumn, kNumberRow), 0);

    bool playfieldChanged = false;
    for (int y = kStatusLines; y <= kLastDrawnLine && !playfieldChanged; ++y)
        for (int x = 0; x < kWidth && !playfieldChanged; ++x)
            playfieldChanged = earlier.At(x, y) != later.At(x, y);
    EXPECT_TRUE(playfieldChanged);
    // The ground (below every sprite) has moved left by whole tiles.
    EXPECT_GT(ScrolledTiles(earlier, later, 200, kLastDrawnLine), 0);
}

TEST_F(DemoTest, PlayScoresSoundsAndKeepsTheHighScoreForTheNextRun) {
    const std::string script =
        "30:Start,32:,60:Up,100:Right,130:Left,200:,260:Up,400:Left,600:Up,800:Left,"
        "1000:Up+Right,1200:Down+Left,1500:Up,1800:Down";
    const RunResult play =
        RunDemo(dir.path(), "--frames 3000 --midi-log --snapshot play.bmp --input " + script);
    ASSERT_EQ(play.status, 0) << play.output;

    // The tune (pulse 1, triangle) and the start effect (pulse 2) sound as notes, and a
    // channel's note is always silenced before its next one starts.
    std::map<int, int> noteOns;
    std::map<int, int> sounding;  // channel -> note byte
    for (uint32_t message : MidiMessages(play.output)) {
        const int status = message & 0xFF;
        if ((status & 0xF0) != 0x90) continue;
        const int channel = status & 0x0F;
        const int note = (message >> 8) & 0xFF;
        const int velocity = (message >> 16) & 0xFF;
        if (velocity == 0) {
            if (sounding.count(channel) && sounding[channel] == note) sounding.erase(channel);
            continue;
        }
        EXPECT_FALSE(sounding.count(channel))
            << "channel " << channel << " note " << note << " starts over a sounding one";
        sounding[channel] = note;
        ++noteOns[channel];
    }
    EXPECT_GT(noteOns[0], 20);
    EXPECT_GT(noteOns[2], 20);
    EXPECT_GT(noteOns[1], 0);

    const std::optional<long> saved = SavedHighScore(dir.path() / "demo.sav");
    ASSERT_TRUE(saved) << "no valid high score in demo.sav";
    EXPECT_GT(*saved, 0);
    const std::optional<Picture> end = ReadSnapshot(dir.path() / "play.bmp");
    ASSERT_TRUE(end);
    EXPECT_EQ(ShownNumber(*end, kHiColumn, kNumberRow), saved);

    // Next run, same folder: the title shows the record from the battery file.
    const Picture next = Snapshot("--frames 40", "next.bmp");
    EXPECT_EQ(ShownNumber(next, kHiColumn, kNumberRow), saved);
    EXPECT_EQ(ShownNumber(next, kScoreColumn, kNumberRow), 0);
    EXPECT_EQ(SavedHighScore(dir.path() / "demo.sav"), saved);
}

TEST_F(DemoTest, BatteryRecordIsTrustedOnlyWithItsSignatureAndCheck) {
    const std::array<uint8_t, 6> record = {1, 2, 3, 4, 5, 6};
    const std::array<uint8_t, 6> badDigit = {1, 2, 3, 4, 5, 12};
    struct Case {
        const char* name;
        std::optional<SaveRecord> file;
        long shown;
    };
    const Case cases[] = {
        {"no battery file", std::nullopt, 0},
        {"valid record", SaveRecord{kSignature, record, CheckByte(record)}, 123456},
        {"wrong check byte", SaveRecord{kSignature, record, uint8_t(CheckByte(record) + 1)}, 0},
        {"digit out of range", SaveRecord{kSignature, badDigit, CheckByte(badDigit)}, 0},
        {"no signature", SaveRecord{0, record, CheckByte(record)}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path save = dir.path() / "demo.sav";
        fs::remove(save);
        if (c.file) {
            const std::vector<uint8_t> ram = SaveImage(*c.file);
            std::ofstream(save, std::ios::binary)
                .write(reinterpret_cast<const char*>(ram.data()), std::streamsize(ram.size()));
        }
        const Picture picture = Snapshot("--frames 40");
        EXPECT_EQ(ShownNumber(picture, kHiColumn, kNumberRow), c.shown);
        // Whatever it found, the cartridge leaves a sealed record behind.
        EXPECT_EQ(SavedHighScore(save), c.shown);
    }
}

}  // namespace
