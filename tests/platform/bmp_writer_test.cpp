#include "platform/bmp_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

uint32_t Read32(const std::vector<uint8_t>& d, size_t at) {
    return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<uint32_t>(d[at + 3]) << 24;
}
uint16_t Read16(const std::vector<uint8_t>& d, size_t at) {
    return static_cast<uint16_t>(d[at] | d[at + 1] << 8);
}

class BmpWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder =
            std::filesystem::temp_directory_path() /
            ("zorbel_bmp_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        for (int i = 0; i < 256; ++i) colors[i] = 0x010203u * static_cast<uint32_t>(i & 63);
        colors[0x21] = 0x40C0FF;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
    std::array<uint32_t, 256> colors{};
    uint8_t picture[240][256] = {};
};

TEST_F(BmpWriterTest, WritesAnEightBitBottomUpBitmapWithItsColourTable) {
    picture[0][0] = 0x21;     // top left
    picture[0][255] = 0x05;   // top right
    picture[239][0] = 0x3F;   // bottom left
    picture[120][77] = 0xC8;  // a value above 63 is stored as it is
    const auto path = folder / "shot.bmp";
    WriteBmp(path, picture, colors);

    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> d{std::istreambuf_iterator<char>(in), {}};
    const size_t pixels = 14 + 40 + 1024;
    ASSERT_EQ(d.size(), pixels + 256 * 240);

    EXPECT_EQ(d[0], 'B');
    EXPECT_EQ(d[1], 'M');
    EXPECT_EQ(Read32(d, 2), d.size());
    EXPECT_EQ(Read32(d, 10), pixels);
    EXPECT_EQ(Read32(d, 14), 40u);   // BITMAPINFOHEADER
    EXPECT_EQ(Read32(d, 18), 256u);  // width
    EXPECT_EQ(Read32(d, 22), 240u);  // positive height: bottom row first
    EXPECT_EQ(Read16(d, 26), 1);
    EXPECT_EQ(Read16(d, 28), 8);
    EXPECT_EQ(Read32(d, 30), 0u);  // uncompressed
    EXPECT_EQ(Read32(d, 46), 256u);

    // Colour table entries are blue, green, red, 0.
    const size_t table = 54;
    EXPECT_EQ(d[table + 4 * 0x21 + 0], 0xFF);
    EXPECT_EQ(d[table + 4 * 0x21 + 1], 0xC0);
    EXPECT_EQ(d[table + 4 * 0x21 + 2], 0x40);
    EXPECT_EQ(d[table + 4 * 0x21 + 3], 0x00);
    EXPECT_EQ(Read32(d, table + 4 * 2), 0x00020406u);  // 0x020406 as B,G,R = 06,04,02

    auto pixel = [&](int x, int y) { return d[pixels + 256 * (239 - y) + x]; };
    EXPECT_EQ(pixel(0, 0), 0x21);
    EXPECT_EQ(pixel(255, 0), 0x05);
    EXPECT_EQ(pixel(0, 239), 0x3F);
    EXPECT_EQ(pixel(77, 120), 0xC8);
    EXPECT_EQ(d[pixels], 0x3F);  // the file begins with the bottom row
}

TEST_F(BmpWriterTest, ReplacesAnExistingFile) {
    const auto path = folder / "shot.bmp";
    {
        std::ofstream old(path, std::ios::binary);
        old << std::string(100000, 'x');
    }
    WriteBmp(path, picture, colors);
    EXPECT_EQ(std::filesystem::file_size(path), 14u + 40 + 1024 + 256 * 240);
}

TEST_F(BmpWriterTest, ThrowsWhenTheFileCannotBeCreated) {
    EXPECT_THROW(WriteBmp(folder / "missing" / "shot.bmp", picture, colors), std::runtime_error);
    EXPECT_THROW(WriteBmp(folder, picture, colors), std::runtime_error);  // a folder
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

}  // namespace
