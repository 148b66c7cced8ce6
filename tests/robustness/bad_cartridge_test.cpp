// Bad cartridge and battery files given to the real headless runner: for each, the exit status,
// the message on standard error, the log, and that nothing else in its folder changed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/robustness/headless_process.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds the 16-byte iNES header. prgCount is in units of 16 KB and chrCount in units of 8 KB, so
// (1, 1) announces 24 KB. In flags6 bit 1 marks a battery and bit 2 a trainer; the high nibbles of
// flags6 and flags7 form the mapper number, low half first, so 0xF2 and 0xF0 give mapper 255 with
// a battery.
Bytes Header(uint8_t prgCount, uint8_t chrCount, uint8_t flags6, uint8_t flags7 = 0) {
    return {'N', 'E', 'S', 0x1A, prgCount, chrCount, flags6, flags7, 0, 0, 0, 0, 0, 0, 0, 0};
}

// Takes head by value, so the bytes are appended to a copy and a header can be joined to a body
// inside a table row.
Bytes operator+(Bytes head, const Bytes& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// True when `lines` appear in `log` in this order (others may come between).
testing::AssertionResult LogHas(const std::string& log, const std::vector<std::string>& lines) {
    // Compares whole lines, so an expected entry must match a logged line completely, full stop
    // included; a part of a line is not enough.
    const std::vector<std::string> logged = Lines(log);
    auto at = logged.begin();
    for (const std::string& line : lines) {
        // The search starts where the last match ended and never goes back, which is what enforces
        // the order.
        at = std::find(at, logged.end(), line);
        if (at == logged.end()) {
            return testing::AssertionFailure()
                   << "missing or out of order: \"" << line << "\" in log:\n"
                   << log;
        }
        // Steps past the match, so the same line listed twice must also be logged twice.
        ++at;
    }
    return testing::AssertionSuccess();
}

const std::string kLoading = "Loading Cartridge : \"bad.nes\".";
const std::string kStarted = "6502 engine started.";
const std::string kShort = "Cartridge image is shorter than its header announces.";
// Full battery size and filled with a nonzero value, so a battery replaced by a blank one would
// not pass for the old one.
const Bytes kOldBattery(8192, 0x5A);

class BadInputTest : public testing::Test {
protected:
    fs::path Folder() const { return work_.path(); }
    ProcessResult Run(const std::string& rom, const std::string& prefix = "") {
        // Outputs go to a folder of their own: the work folder is compared before and after a run,
        // and one test makes it read-only.
        return RunIn(Folder(), outputs_.path(), "--log --frames 30 " + rom, prefix);
    }
    void CopyBatteryCartridge() {
        fs::copy_file(ZORBEL_ROM_DIR "/battery_test.nes", Folder() / "battery_test.nes");
    }

    ScratchFolder work_;
    ScratchFolder outputs_;
};

TEST_F(BadInputTest, CartridgeFilesAreRefusedOrRunWithoutTouchingAnythingElse) {
    struct Row {
        const char* what;
        Bytes image;
        bool oldBattery;  // a bad.sav is there beforehand and must stay as it was
        int status;
        std::string stderrText;
        std::vector<std::string> log;
    };
    // Exactly one 16 KB program unit. It makes the mapper 255 image as long as its header
    // announces, leaving the mapper number as the reason for the refusal.
    const Bytes prg(16384, 0xEA);
    // An image that is merely too short still runs and exits with 0, while one that cannot be used
    // at all exits with 1. The logged size comes from the header and not from the file: counts of
    // 255 give 255 * 16 + 255 * 8 = 6120 even though only 1000 bytes follow.
    const Row rows[] = {
        {.what = "empty file",
         .image = {},
         .oldBattery = false,
         .status = 1,
         .stderrText = "Unsupported file format.\n",
         .log = {"", kLoading, "Unsupported file format."}},
        {.what = "3-byte file",
         .image = {'N', 'E', 'S'},
         .oldBattery = false,
         .status = 1,
         .stderrText = "Unsupported file format.\n",
         .log = {kLoading, "Unsupported file format."}},
        {.what = "\"NES\" with a 16-byte header only",
         .image = Header(1, 1, 0),
         .oldBattery = false,
         .status = 0,
         .stderrText = "",
         .log = {kLoading, "iNES file format found.", "[1] of PRG Rom", "[1] of CHR Ram",
                 "Size of the cartridge : [24 Kb]", kShort, kStarted, "Cartridge discharged."}},
        {.what = "counts of 255 with a short body",
         .image = Header(255, 255, 0) + Bytes(1000, 0xEA),
         .oldBattery = false,
         .status = 0,
         .stderrText = "",
         .log = {"[255] of PRG Rom", "[255] of CHR Ram", "Size of the cartridge : [6120 Kb]",
                 kShort, kStarted, "Cartridge discharged."}},
        {.what = "PrgCount 0 (battery bit set)",
         .image = Header(0, 1, 0x02) + Bytes(8192),
         .oldBattery = true,
         .status = 1,
         .stderrText = "Cartridge has no program ROM.\n",
         .log = {"[0] of PRG Rom", "Size of the cartridge : [8 Kb]",
                 "Cartridge has no program ROM."}},
        {.what = "mapper 255 (battery bit set)",
         .image = Header(1, 0, 0xF2, 0xF0) + prg,
         .oldBattery = true,
         .status = 1,
         .stderrText = "Mapper 255 is not supported.\n",
         .log = {"A backed memory has been found.", "Loading backed memory file \"bad.sav\"."}},
        {.what = "trainer bit with a short file",
         .image = Header(1, 1, 0x04) + Bytes(600, 0xEA),
         .oldBattery = false,
         .status = 0,
         .stderrText = "",
         .log = {kLoading, "iNES file format found.", kShort, kStarted, "Cartridge discharged."}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A new folder for each row, so a bad.sav written for one row is not there for the next.
        ScratchFolder folder;
        WriteBytes(folder.path() / "bad.nes", row.image);
        if (row.oldBattery) WriteBytes(folder.path() / "bad.sav", kOldBattery);
        // Taken once the inputs are in place, so any difference afterwards comes from the run.
        const auto before = Snapshot(folder.path());

        const ProcessResult result = RunIn(folder.path(), outputs_.path(), "--log bad.nes");
        EXPECT_EQ(result.status, row.status);
        EXPECT_EQ(result.err, row.stderrText);
        EXPECT_TRUE(LogHas(result.out, row.log));
        // LogHas accepts extra lines between the expected ones, so what a refused cartridge must
        // not log has to be checked separately.
        if (row.status != 0) {
            EXPECT_EQ(result.out.find(kStarted), std::string::npos);
            EXPECT_EQ(result.out.find("Saving backed memory"), std::string::npos);
        }
        EXPECT_EQ(Snapshot(folder.path()), before);  // no file created, the battery untouched
    }
}

TEST_F(BadInputTest, BatteryFilesOfAnySizeAreReadUpToEightKilobytesAndSavedWhole) {
    struct Row {
        const char* what;
        Bytes battery;
    };
    Bytes large(1 << 20);
    // Neighbouring bytes differ (3, 10, 17, ...), so data read from a shifted position would not
    // match.
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<uint8_t>(i * 7 + 3);
    // The two extremes: nothing to read, and 128 times more than the 8 KB that are kept.
    const Row rows[] = {{.what = "0 bytes", .battery = {}}, {.what = "1 MB", .battery = large}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScratchFolder folder;
        fs::copy_file(ZORBEL_ROM_DIR "/battery_test.nes", folder.path() / "battery_test.nes");
        WriteBytes(folder.path() / "battery_test.sav", row.battery);

        const ProcessResult result =
            RunIn(folder.path(), outputs_.path(), "--log battery_test.nes");
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_TRUE(LogHas(result.out, {"A backed memory has been found.",
                                        "Loading backed memory file \"battery_test.sav\".",
                                        kStarted, "Saving backed memory file \"battery_test.sav\".",
                                        "Cartridge discharged."}));
        // What was read (the first 8 KB, zeros beyond a short file), with the boot counted.
        Bytes expected(row.battery.begin(),
                       row.battery.begin() + std::min<size_t>(row.battery.size(), 8192));
        // For the empty file the copied range is empty and this supplies all 8192 zeros; for the 1
        // MB file the size is already right and nothing changes.
        expected.resize(8192, 0);
        // The program adds one to the first battery byte at each boot: 0 becomes 1 for the empty
        // file, 3 becomes 4 for the large one.
        ++expected[0];
        EXPECT_EQ(ReadBytes(folder.path() / "battery_test.sav"), expected);
        // The two entries are the cartridge and its battery file.
        EXPECT_EQ(Snapshot(folder.path()).size(), 2u);  // no temporary file left
    }
}

TEST_F(BadInputTest, BatteryNameTakenByAFolderIsAFileError) {
    CopyBatteryCartridge();
    // A folder under the battery's name exists but cannot be read as a file, which is a different
    // case from a battery that is absent.
    fs::create_directory(Folder() / "battery_test.sav");
    const auto before = Snapshot(Folder());

    const ProcessResult result = Run("battery_test.nes");
    // File errors exit with 3, apart from the 1 of a refused cartridge.
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.err, "Cannot read \"battery_test.sav\": Is a directory\n");
    EXPECT_TRUE(LogHas(result.out, {"Loading backed memory file \"battery_test.sav\"."}));
    // The battery is read before the engine starts, so this failure must end the program without
    // running anything.
    EXPECT_EQ(result.out.find(kStarted), std::string::npos);
    EXPECT_EQ(Snapshot(Folder()), before);
}

TEST_F(BadInputTest, ReadOnlyFolderKeepsTheOldBatteryFile) {
    CopyBatteryCartridge();
    // Has to be written before the permissions change, since afterwards an ordinary user could not
    // create it.
    WriteBytes(Folder() / "battery_test.sav", kOldBattery);
    // Readable and searchable by anyone, writable by no one.
    fs::permissions(Folder(), fs::perms::owner_read | fs::perms::owner_exec |
                                  fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    // The superuser writes anywhere: run the program as an ordinary user instead.
    std::string prefix;
    if (geteuid() == 0) {
        // The shell returns a nonzero status when setpriv is not installed, and the test is then
        // skipped instead of failing.
        if (std::system("setpriv --version >/dev/null 2>&1") != 0) {
            GTEST_SKIP() << "running as root without setpriv: a read-only folder cannot be shown";
        }
        // Changes both user and group and drops the supplementary groups, so none of root's rights
        // remain. That user does not own the folder, hence the read and search bits for others
        // above.
        prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups";
        // The program must be reachable for that user: a missing image is then a file error.
        if (RunIn(Folder(), outputs_.path(), "missing.nes", prefix).status != 3) {
            GTEST_SKIP() << "cannot run the program as an ordinary user here";
        }
    }
    const auto before = Snapshot(Folder());

    const ProcessResult result = Run("battery_test.nes", prefix);
    // The cartridge loads and runs normally here; the failed save alone turns the exit status into
    // 3.
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.err, "Cannot save \"battery_test.sav\": Permission denied\n");
    EXPECT_TRUE(LogHas(result.out, {"Loading backed memory file \"battery_test.sav\".", kStarted,
                                    "Saving backed memory file \"battery_test.sav\"."}));
    // In a successful run this line follows the save, so its absence shows that the program
    // stopped at the failed save.
    EXPECT_EQ(result.out.find("Cartridge discharged."), std::string::npos);
    EXPECT_EQ(Snapshot(Folder()), before);  // old battery kept, no temporary file
}

}  // namespace
