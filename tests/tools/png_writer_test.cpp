#include "platform/png_writer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "tests/tools/picture_files.h"

namespace {

std::array<uint32_t, 256> TestColors() {
    std::array<uint32_t, 256> colors{};
    for (uint32_t i = 0; i < 256; ++i) colors[i] = (i * 0x010203u) & 0xFFFFFF;
    return colors;
}

// Read back with libpng: the same indices and the whole colour table, whatever the size.
TEST(PngWriter, DecodesBackToThePixelsAndColours) {
    for (const auto& [width, height] :
         {std::pair{3, 2}, std::pair{256, 240}, std::pair{300, 300}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint8_t>(i * 7 + i / 251);
        const IndexedPicture pic = DecodePng(EncodePng(width, height, pixels, TestColors()));
        EXPECT_EQ(pic.width, width);
        EXPECT_EQ(pic.height, height);
        EXPECT_EQ(pic.pixels, pixels);
        EXPECT_EQ(pic.colors, TestColors());
    }
}

TEST(PngWriter, RefusesAPixelCountThatDoesNotMatch) {
    const std::vector<uint8_t> pixels(5);
    EXPECT_THROW(EncodePng(3, 2, pixels, TestColors()), std::invalid_argument);
}

class PngFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("zorbel_png_writer_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::filesystem::path dir;
    uint8_t picture[240][256] = {};
};

// A frame as a game draws it: a backdrop, a few blocks of tiles and a row of text. Compressed,
// it is a few kilobytes where the stored bytes alone are 61 KB.
TEST_F(PngFileTest, WritesATypicalFrameSmallAndExact) {
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 256; ++x) {
            uint8_t colour = 0x21;                                         // sky
            if (y >= 200) colour = ((x / 16 + y / 16) & 1) ? 0x17 : 0x27;  // ground blocks
            if (y >= 16 && y < 24 && x >= 32 && x < 160 && ((x ^ y) & 3) == 0) colour = 0x30;
            picture[y][x] = colour;
        }
    }
    WritePng(dir / "shot.png", picture, TestColors());
    const std::vector<uint8_t> file = ReadAll(dir / "shot.png");
    EXPECT_LT(file.size(), 8000u);
    const IndexedPicture pic = DecodePng(file);
    ASSERT_EQ(pic.pixels.size(), 256u * 240u);
    EXPECT_TRUE(std::equal(pic.pixels.begin(), pic.pixels.end(), &picture[0][0]));
    EXPECT_EQ(pic.colors, TestColors());
    // Only the picture is left in the folder: the temporary file was renamed over it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

TEST_F(PngFileTest, ReportsTheFileAndTheReasonAndLeavesNothingBehind) {
    struct Case {
        const char* what;
        std::filesystem::path path;
        std::string message;
    };
    std::filesystem::create_directory(dir / "taken.png");
    const Case cases[] = {
        {.what = "missing folder",
         .path = dir / "missing" / "shot.png",
         .message = "Cannot create the picture file " + (dir / "missing" / "shot.png").string() +
                    ": No such file or directory"},
        {.what = "a folder of that name",
         .path = dir / "taken.png",
         .message =
             "Cannot write the picture file " + (dir / "taken.png").string() + ": Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            WritePng(c.path, picture, TestColors());
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1) << "temp file left";
}

}  // namespace
