// Cartridge images taken out of archives the test writes itself: which member is chosen, the
// name it is given, and the archives that are refused.
#include "platform/archive_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "cartridge/cartridge.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/test_archives.h"

namespace fs = std::filesystem;

namespace {

const fs::path kRoms = ZORBEL_ROM_DIR;

class ArchiveImageTest : public ::testing::Test {
protected:
    // The message of the CartridgeFileError that extracting `path` throws, empty if none.
    static std::string ErrorOf(const fs::path& path) {
        try {
            ExtractArchiveImage(path);
        } catch (const CartridgeFileError& error) {
            return error.what();
        }
        return {};
    }

    ScratchFolder scratch;
    const fs::path dir = scratch.path();
    const std::vector<uint8_t> nrom = FileBytes(kRoms / "nrom_test.nes");
    const std::vector<uint8_t> mmc1 = FileBytes(kRoms / "mmc1_test.nes");
};

TEST_F(ArchiveImageTest, TakesTheFirstNesMemberInNameOrder) {
    ASSERT_FALSE(nrom.empty());
    ASSERT_FALSE(mmc1.empty());
    const std::vector<uint8_t> text = {'h', 'i'};
    struct Case {
        const char* what;
        ArchiveKind kind;
        const char* file;
        std::vector<ArchiveMember> members;
        std::string memberName;
        std::string romFileName;
        const std::vector<uint8_t>* bytes;
    };
    // Stored out of name order; "A.NES" sorts before "b.nes", and other files are passed over.
    const std::vector<ArchiveMember> mixed = {{.name = "b.nes", .bytes = mmc1},
                                              {.name = "readme.txt", .bytes = text},
                                              {.name = "A.NES", .bytes = nrom},
                                              {.name = "c.nes", .bytes = mmc1}};
    const Case cases[] = {
        {.what = "zip",
         .kind = ArchiveKind::Zip,
         .file = "games.zip",
         .members = mixed,
         .memberName = "A.NES",
         .romFileName = "A.NES",
         .bytes = &nrom},
        {.what = "7z",
         .kind = ArchiveKind::SevenZip,
         .file = "games.7z",
         .members = mixed,
         .memberName = "A.NES",
         .romFileName = "A.NES",
         .bytes = &nrom},
        {.what = "tar.gz",
         .kind = ArchiveKind::TarGzip,
         .file = "games.tar.gz",
         .members = mixed,
         .memberName = "A.NES",
         .romFileName = "A.NES",
         .bytes = &nrom},
        {.what = "plain gz: the file, named after the archive",
         .kind = ArchiveKind::Gzip,
         .file = "Game.nes.GZ",
         .members = {{.name = "stored name is not used", .bytes = mmc1}},
         .memberName = "Game.nes",
         .romFileName = "Game.nes",
         .bytes = &mmc1},
        {.what = "a zip's content under another name",
         .kind = ArchiveKind::Zip,
         .file = "games.bin",
         .members = {{.name = "x.nes", .bytes = nrom}},
         .memberName = "x.nes",
         .romFileName = "x.nes",
         .bytes = &nrom},
        {.what = "member in a folder",
         .kind = ArchiveKind::Zip,
         .file = "folder.zip",
         .members = {{.name = "dir/x.nes", .bytes = nrom}},
         .memberName = "dir/x.nes",
         .romFileName = "x.nes",
         .bytes = &nrom},
        {.what = "member climbing out of the folder",
         .kind = ArchiveKind::Zip,
         .file = "evil.zip",
         .members = {{.name = "../../evil.nes", .bytes = nrom}},
         .memberName = "../../evil.nes",
         .romFileName = "evil.nes",
         .bytes = &nrom},
        {.what = "member with control characters",
         .kind = ArchiveKind::SevenZip,
         .file = "odd.7z",
         .members = {{.name = "a\nb\x7F.nes", .bytes = nrom}},
         .memberName = "a\nb\x7F.nes",
         .romFileName = "a_b_.nes",
         .bytes = &nrom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path path = dir / c.file;
        WriteArchive(path, c.kind, c.members);
        EXPECT_TRUE(IsArchive(path));
        const ArchiveImage image = ExtractArchiveImage(path);
        EXPECT_EQ(image.memberName, c.memberName);
        EXPECT_EQ(image.romFileName, c.romFileName);
        EXPECT_TRUE(image.bytes == *c.bytes) << image.bytes.size() << " bytes";
    }
}

TEST_F(ArchiveImageTest, RefusesWhatHoldsNoUsableImageNamingTheArchive) {
    const std::vector<uint8_t> zeros9MiB(9u << 20, 0);
    WriteArchive(dir / "none.zip", ArchiveKind::Zip,
                 {{.name = "readme.txt", .bytes = {'x'}}, {.name = "game.nes.txt", .bytes = nrom}});
    // Compressed, 9 MiB of zeros is a few kilobytes. The zip states the size; the plain .gz
    // does not, so there only counting the bytes stops it.
    WriteArchive(dir / "bomb.zip", ArchiveKind::Zip, {{.name = "big.nes", .bytes = zeros9MiB}});
    WriteArchive(dir / "bomb.nes.gz", ArchiveKind::Gzip, {{.name = "big.nes", .bytes = zeros9MiB}});
    ASSERT_LT(fs::file_size(dir / "bomb.nes.gz"), 100000u);
    // The same zip claiming 1000 bytes wherever it states the size: only counting stops it.
    std::vector<uint8_t> lying = FileBytes(dir / "bomb.zip");
    const auto claimSmall = [&](std::string_view signature, size_t sizeAt) {
        for (auto at = std::search(lying.begin(), lying.end(), signature.begin(), signature.end());
             at != lying.end();
             at = std::search(at + 1, lying.end(), signature.begin(), signature.end())) {
            const size_t offset = static_cast<size_t>(at - lying.begin()) + sizeAt;
            for (size_t i = 0; i < 4; ++i) lying.at(offset + i) = i == 0 ? 0xE8 : i == 1 ? 0x03 : 0;
        }
    };
    claimSmall("PK\x03\x04", 22);  // local header
    claimSmall("PK\x07\x08", 12);  // data descriptor
    claimSmall("PK\x01\x02", 24);  // central directory
    WriteFileBytes(dir / "lying.zip", lying);
    WriteArchive(dir / "games.zip", ArchiveKind::Zip,
                 {{.name = "a.nes", .bytes = nrom}, {.name = "b.nes", .bytes = mmc1}});
    WriteArchive(dir / "games.7z", ArchiveKind::SevenZip, {{.name = "a.nes", .bytes = mmc1}});
    WriteArchive(dir / "game.nes.gz", ArchiveKind::Gzip, {{.name = "a.nes", .bytes = mmc1}});
    const std::vector<uint8_t> zip = FileBytes(dir / "games.zip");
    const std::vector<uint8_t> sevenZip = FileBytes(dir / "games.7z");
    const std::vector<uint8_t> gz = FileBytes(dir / "game.nes.gz");
    const auto cut = [](std::vector<uint8_t> bytes) {
        bytes.resize(bytes.size() / 2);
        return bytes;
    };
    const auto flipped = [](std::vector<uint8_t> bytes) {
        for (size_t i = bytes.size() / 3; i < bytes.size() / 3 + 16; ++i) bytes[i] ^= 0xA5;
        return bytes;
    };
    WriteFileBytes(dir / "cut.zip", cut(zip));
    WriteFileBytes(dir / "flipped.zip", flipped(zip));
    WriteFileBytes(dir / "cut.7z", cut(sevenZip));
    WriteFileBytes(dir / "flipped.7z", flipped(sevenZip));
    WriteFileBytes(dir / "cut.nes.gz", cut(gz));
    WriteFileBytes(dir / "flipped.nes.gz", flipped(gz));
    WriteFileBytes(dir / "text.zip", {'j', 'u', 's', 't', ' ', 't', 'e', 'x', 't'});
    fs::create_directory(dir / "folder.zip");

    struct Case {
        const char* file;
        std::string message;  // the start of it; the archive library may add its reason
    };
    const auto name = [&](const char* file) { return "\"" + (dir / file).string() + "\""; };
    const Case cases[] = {
        {.file = "none.zip",
         .message = "The archive " + name("none.zip") + " holds no .nes image."},
        {.file = "bomb.zip",
         .message = "The image \"big.nes\" in " + name("bomb.zip") + " is larger than 8 MiB."},
        {.file = "lying.zip",
         .message = "The image \"big.nes\" in " + name("lying.zip") + " is larger than 8 MiB."},
        {.file = "bomb.nes.gz",
         .message = "The image \"bomb.nes\" in " + name("bomb.nes.gz") + " is larger than 8 MiB."},
        {.file = "cut.zip", .message = "The archive " + name("cut.zip") + " is damaged"},
        {.file = "flipped.zip", .message = "The archive " + name("flipped.zip") + " is damaged"},
        {.file = "cut.7z", .message = "The archive " + name("cut.7z") + " is damaged"},
        {.file = "flipped.7z", .message = "The archive " + name("flipped.7z") + " is damaged"},
        {.file = "cut.nes.gz", .message = "The archive " + name("cut.nes.gz") + " is damaged"},
        {.file = "flipped.nes.gz",
         .message = "The archive " + name("flipped.nes.gz") + " is damaged"},
        {.file = "text.zip", .message = "The archive " + name("text.zip") + " is damaged"},
        {.file = "missing.zip",
         .message = "Cannot open " + name("missing.zip") + ": No such file or directory"},
        {.file = "folder.zip", .message = "Cannot read " + name("folder.zip") + ": Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string message = ErrorOf(dir / c.file);
        EXPECT_EQ(message.substr(0, c.message.size()), c.message) << message;
    }
}

TEST_F(ArchiveImageTest, TellsArchivesFromPlainImagesByNameOrContent) {
    WriteArchive(dir / "zip.data", ArchiveKind::Zip, {{.name = "a.nes", .bytes = nrom}});
    WriteArchive(dir / "7z.data", ArchiveKind::SevenZip, {{.name = "a.nes", .bytes = nrom}});
    WriteArchive(dir / "gz.data", ArchiveKind::Gzip, {{.name = "a.nes", .bytes = nrom}});
    WriteFileBytes(dir / "game.nes", nrom);
    WriteFileBytes(dir / "game.zip.nes", nrom);
    struct Case {
        const char* file;
        bool archive;
    };
    const Case cases[] = {
        {.file = "zip.data", .archive = true},      {.file = "7z.data", .archive = true},
        {.file = "gz.data", .archive = true},       {.file = "game.nes", .archive = false},
        {.file = "game.zip.nes", .archive = false}, {.file = "missing.nes", .archive = false},
        {.file = "missing.ZIP", .archive = true},   {.file = "missing.7Z", .archive = true},
        {.file = "missing.gz", .archive = true},
    };
    for (const Case& c : cases) EXPECT_EQ(IsArchive(dir / c.file), c.archive) << c.file;
}

TEST(SafeImageName, KeepsOnlyAPlainNameInTheCurrentFolder) {
    struct Case {
        std::string member;
        std::string safe;
    };
    const Case cases[] = {
        {.member = "game.nes", .safe = "game.nes"},
        {.member = "dir/sub/game.nes", .safe = "game.nes"},
        {.member = "../../evil.nes", .safe = "evil.nes"},
        {.member = "/etc/evil.nes", .safe = "evil.nes"},
        {.member = "dos\\path\\game.nes", .safe = "game.nes"},
        {.member = std::string("tab\tnul") + '\0' + ".nes", .safe = "tab_nul_.nes"},
        {.member = "", .safe = "cartridge.nes"},
        {.member = "dir/", .safe = "cartridge.nes"},
        {.member = "dir/..", .safe = "cartridge.nes"},
        {.member = ".", .safe = "cartridge.nes"},
    };
    for (const Case& c : cases) EXPECT_EQ(SafeImageName(c.member), c.safe) << c.member;
}

}  // namespace
