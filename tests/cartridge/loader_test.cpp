#include <sys/stat.h>

#include "cartridge/cartridge.h"
#include "tests/cartridge/cartridge_fixture.h"

namespace {

std::vector<uint8_t> WithByte(std::vector<uint8_t> image, size_t offset, uint8_t value) {
    image[offset] = value;
    return image;
}

std::vector<std::string> CountLines(int prg, int chr) {
    return {"iNES file format found.", "[" + std::to_string(prg) + "] of PRG Rom",
            "[" + std::to_string(chr) + "] of CHR Ram",
            "Size of the cartridge : [" + std::to_string(prg * 16 + chr * 8) + " Kb]"};
}

std::vector<std::string> Plus(std::vector<std::string> lines, const std::string& last) {
    lines.push_back(last);
    return lines;
}

}  // namespace

TEST(Loader, HeaderCases) {
    struct Case {
        const char* name;
        std::vector<uint8_t> image;
        bool accepted;
        std::vector<std::string> log;  // after the empty line and the loading line
        int prgCount = 0, chrCount = 0, mapper = 0, mirroring = 0, mirrorMask = 0;
    };
    const std::vector<std::string> refused = {"Unsupported file format."};
    const std::vector<uint8_t> header255 = {'N', 'E', 'S', 0x1A, 255, 255, 0, 0,
                                            0,   0,   0,   0,    0,   0,   0, 0};
    const Case cases[] = {
        {.name = "32 KB program, 8 KB character",
         .image = MakeImage(2, 1),
         .accepted = true,
         .log = CountLines(2, 1),
         .prgCount = 2,
         .chrCount = 1,
         .mapper = 0,
         .mirroring = 0,
         .mirrorMask = 1024},
        {.name = "anything after NES is accepted",
         .image = WithByte(MakeImage(1, 1), 3, 'X'),
         .accepted = true,
         .log = CountLines(1, 1),
         .prgCount = 1,
         .chrCount = 1,
         .mapper = 0,
         .mirroring = 0,
         .mirrorMask = 1024},
        {.name = "lower-case signature",
         .image = WithByte(WithByte(WithByte(MakeImage(1, 1), 0, 'n'), 1, 'e'), 2, 's'),
         .accepted = false,
         .log = refused},
        {.name = "third byte not S",
         .image = WithByte(MakeImage(1, 1), 2, 'X'),
         .accepted = false,
         .log = refused},
        {.name = "byte 6 $41: mapper 4, vertical",
         .image = MakeImage(1, 1, 0x41),
         .accepted = true,
         .log = CountLines(1, 1),
         .prgCount = 1,
         .chrCount = 1,
         .mapper = 4,
         .mirroring = 1,
         .mirrorMask = 2048},
        {.name = "byte 7 high nibble counts when byte 8 is 0",
         .image = MakeImage(1, 1, 0x10, 0x2F),
         .accepted = true,
         .log = CountLines(1, 1),
         .prgCount = 1,
         .chrCount = 1,
         .mapper = 33,
         .mirroring = 0,
         .mirrorMask = 1024},
        {.name = "byte 7 ignored when byte 8 is not 0",
         .image = MakeImage(1, 1, 0x10, 0x20, 1),
         .accepted = true,
         .log = CountLines(1, 1),
         .prgCount = 1,
         .chrCount = 1,
         .mapper = 1,
         .mirroring = 0,
         .mirrorMask = 1024},
        {.name = "no character ROM",
         .image = MakeImage(1, 0),
         .accepted = true,
         .log = CountLines(1, 0),
         .prgCount = 1,
         .chrCount = 0,
         .mapper = 0,
         .mirroring = 0,
         .mirrorMask = 1024},
        {.name = "no program ROM",
         .image = MakeImage(0, 1),
         .accepted = false,
         .log = Plus(CountLines(0, 1), "Cartridge has no program ROM.")},
        {.name = "shorter than a header",
         .image = {'N', 'E', 'S', 0x1A, 1, 1, 0, 0, 0, 0},
         .accepted = false,
         .log = refused},
        {.name = "empty file", .image = {}, .accepted = false, .log = refused},
        {.name = "body shorter than announced",
         .image = header255,
         .accepted = true,
         .log = Plus(CountLines(255, 255), "Cartridge image is shorter than its header announces."),
         .prgCount = 255,
         .chrCount = 255,
         .mapper = 0,
         .mirroring = 0,
         .mirrorMask = 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CurrentScratchFolder folder;
        WriteBytes("game.nes", c.image);
        TestMachine t;
        ASSERT_EQ(LoadCartridge(t.machine, folder.path() / "game.nes"), c.accepted);
        EXPECT_EQ(t.machine.RomFileName, "game.nes");
        ASSERT_GE(t.host.logs.size(), 2u);
        EXPECT_EQ(t.host.logs[0], "");
        EXPECT_EQ(t.host.logs[1], "Loading Cartridge : \"game.nes\".");
        EXPECT_EQ(std::vector<std::string>(t.host.logs.begin() + 2, t.host.logs.end()), c.log);
        if (!c.accepted) {
            EXPECT_TRUE(t.machine.PrgRom.empty());
            EXPECT_TRUE(t.machine.ChrRom.empty());
            continue;
        }
        EXPECT_TRUE(std::equal(c.image.begin(), c.image.begin() + 16, t.machine.Header));
        EXPECT_EQ(t.machine.PrgCount, c.prgCount);
        EXPECT_EQ(t.machine.ChrCount, c.chrCount);
        EXPECT_EQ(t.machine.RomFlags, c.image[6]);
        EXPECT_EQ(t.machine.MapperNumber, c.mapper);
        EXPECT_EQ(t.machine.Mirroring, c.mirroring);
        EXPECT_EQ(t.machine.MirrorMask, c.mirrorMask);
        EXPECT_EQ(t.machine.PrgRom.size(), c.prgCount * 16384u + 1);
        EXPECT_EQ(t.machine.ChrRom.size(), c.chrCount * 8192u + 1);
    }
}

TEST(Loader, BodyIsReadAfterTheHeaderAndMissingBytesAreZero) {
    CurrentScratchFolder folder;
    std::vector<uint8_t> image = MakeImage(2, 1);
    for (size_t i = 16; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 31 + 7);
    image.resize(16 + 32768 + 100);  // character ROM cut short after 100 bytes
    WriteBytes("game.nes", image);
    TestMachine t;
    ASSERT_TRUE(LoadCartridge(t.machine, "game.nes"));
    EXPECT_TRUE(
        std::equal(image.begin() + 16, image.begin() + 16 + 32768, t.machine.PrgRom.begin()));
    EXPECT_TRUE(std::equal(image.begin() + 16 + 32768, image.end(), t.machine.ChrRom.begin()));
    EXPECT_TRUE(std::all_of(t.machine.ChrRom.begin() + 100, t.machine.ChrRom.end(),
                            [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(t.host.logs.back(), "Cartridge image is shorter than its header announces.");

    // Mapper 0: $8000 is file byte 16, $C000 file byte 16400, $FFFF file byte 32783.
    ASSERT_TRUE(PrepareCartridge(t.machine));
    EXPECT_EQ(t.machine.BusRead(0x8000), image[16]);
    EXPECT_EQ(t.machine.BusRead(0xBFFF), image[16399]);
    EXPECT_EQ(t.machine.BusRead(0xC000), image[16400]);
    EXPECT_EQ(t.machine.BusRead(0xFFFF), image[32783]);
    EXPECT_EQ(t.machine.PatternByte(0x0063), image[16 + 32768 + 99]);
}

TEST(Loader, TrainerIsReadAsTheStartOfProgramRom) {
    CurrentScratchFolder folder;
    std::vector<uint8_t> image = MakeImage(1, 1, 0x04);
    std::vector<uint8_t> trainer(512);
    for (size_t i = 0; i < trainer.size(); ++i) trainer[i] = static_cast<uint8_t>(0xA0 + i % 7);
    image.insert(image.begin() + 16, trainer.begin(), trainer.end());
    WriteBytes("game.nes", image);
    TestMachine t;
    ASSERT_TRUE(LoadCartridge(t.machine, "game.nes"));
    EXPECT_EQ(t.machine.PrgRom[0], 0xA0);
    EXPECT_EQ(t.machine.PrgRom[511], trainer[511]);
    EXPECT_EQ(t.machine.PrgRom[512], image[16 + 512]);
    // Everything after moves by 512 bytes; the last 512 bytes of the file are not read.
    EXPECT_EQ(t.machine.ChrRom[0], image[16 + 16384]);
    EXPECT_EQ(t.machine.ChrRom[8191], image[16 + 16384 + 8191]);
    EXPECT_NE(t.host.logs.back(), "Cartridge image is shorter than its header announces.");
}

TEST(Loader, ReadOnlyImageLoads) {
    CurrentScratchFolder folder;
    WriteBytes("game.nes", MakeImage(1, 1));
    std::filesystem::permissions("game.nes", std::filesystem::perms::owner_read,
                                 std::filesystem::perm_options::replace);
    TestMachine t;
    EXPECT_TRUE(LoadCartridge(t.machine, "game.nes"));
}

TEST(Loader, FileErrorsThrowWithTheFileName) {
    CurrentScratchFolder folder;
    std::filesystem::create_directory("folder.nes");
    struct Case {
        std::filesystem::path path;
        std::string message;
    };
    const Case cases[] = {
        {.path = "missing.nes",
         .message = "Cannot open \"missing.nes\": No such file or directory"},
        {.path = "folder.nes", .message = "Cannot read \"folder.nes\": Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        TestMachine t;
        try {
            LoadCartridge(t.machine, c.path);
            ADD_FAILURE() << "no exception";
        } catch (const CartridgeFileError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
        // The lines already logged stay, and the name is already the new one.
        EXPECT_EQ(t.host.logs.size(), 2u);
        EXPECT_EQ(t.machine.RomFileName, c.path.string());
    }
}

// An image from memory (as taken out of an archive) loads as the same file would; the extra
// line names the archive.
TEST(Loader, ImageInMemoryLoadsAsItsFile) {
    CurrentScratchFolder folder;
    std::vector<uint8_t> image = MakeImage(2, 1, 0x01);
    image.resize(image.size() - 8000);  // cut short, as in a file
    WriteBytes("game.nes", image);
    TestMachine fromFile;
    ASSERT_TRUE(LoadCartridge(fromFile.machine, "game.nes"));

    struct Case {
        const char* archive;
        std::vector<std::string> extraLines;
    };
    const Case cases[] = {
        {.archive = "", .extraLines = {}},
        {.archive = "games.zip", .extraLines = {"Reading \"game.nes\" from \"games.zip\"."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        TestMachine t;
        ASSERT_TRUE(LoadCartridgeImage(t.machine, image, "game.nes", c.archive));
        EXPECT_EQ(t.machine.RomFileName, "game.nes");
        std::vector<std::string> expected = fromFile.host.logs;
        expected.insert(expected.begin() + 2, c.extraLines.begin(), c.extraLines.end());
        EXPECT_EQ(t.host.logs, expected);
        EXPECT_TRUE(std::equal(image.begin(), image.begin() + 16, t.machine.Header));
        EXPECT_EQ(t.machine.PrgRom, fromFile.machine.PrgRom);
        EXPECT_EQ(t.machine.ChrRom, fromFile.machine.ChrRom);
        EXPECT_EQ(t.machine.Mirroring, 1);
    }
    TestMachine empty;
    EXPECT_FALSE(LoadCartridgeImage(empty.machine, {}, "empty.nes"));
    EXPECT_EQ(empty.host.logs.back(), "Unsupported file format.");
}
