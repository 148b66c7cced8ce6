#include "platform/png_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>

#include "tests/tools/picture_files.h"

namespace {

std::array<uint32_t, 256> TestColors() {
    std::array<uint32_t, 256> colors{};
    for (uint32_t i = 0; i < 256; ++i) colors[i] = (i * 0x010203u) & 0xFFFFFF;
    return colors;
}

TEST(PngWriter, KnownCheckValues) {
    const std::string text = "123456789";
    const auto bytes = std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    EXPECT_EQ(Crc32(bytes), 0xCBF43926u);
    EXPECT_EQ(Adler32(bytes), 0x091E01DEu);
}

// Pictures small and large: the large one needs more than one stored block (65535 bytes each).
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

TEST(PngWriter, WritesTheFramePictureAndReportsAFolderItCannotWriteTo) {
    static uint8_t picture[240][256];
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 256; ++x) picture[y][x] = static_cast<uint8_t>(x ^ y);
    const auto dir = std::filesystem::temp_directory_path() / "zorbel_png_writer_test";
    std::filesystem::create_directories(dir);
    WritePng(dir / "shot.png", picture, TestColors());
    const IndexedPicture pic = DecodePng(ReadAll(dir / "shot.png"));
    ASSERT_EQ(pic.pixels.size(), 256u * 240u);
    EXPECT_EQ(pic.At(255, 0), 255);
    EXPECT_EQ(pic.At(17, 239), 17 ^ 239);
    EXPECT_THROW(WritePng(dir / "missing" / "shot.png", picture, TestColors()), std::runtime_error);
    std::filesystem::remove_all(dir);
}

}  // namespace
