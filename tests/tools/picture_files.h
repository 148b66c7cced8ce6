// Test-side readers for the snapshot files: an 8-bit BMP as the snapshot command writes it, and
// a PNG made of stored deflate blocks as our writer makes it. Both check the file as they go.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "platform/png_writer.h"

struct IndexedPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;         // row 0 at the top
    std::array<uint32_t, 256> colors{};  // 0x00RRGGBB
    uint8_t At(int x, int y) const { return pixels.at(static_cast<size_t>(y) * width + x); }
};

inline std::vector<uint8_t> ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline uint32_t Little32(const std::vector<uint8_t>& d, size_t at) {
    return d.at(at) | d.at(at + 1) << 8 | d.at(at + 2) << 16 |
           static_cast<uint32_t>(d.at(at + 3)) << 24;
}

inline uint32_t Big32(const std::vector<uint8_t>& d, size_t at) {
    return static_cast<uint32_t>(d.at(at)) << 24 | d.at(at + 1) << 16 | d.at(at + 2) << 8 |
           d.at(at + 3);
}

// Adds a test failure and returns an empty picture when the file is not what we write.
inline IndexedPicture ReadBmp(const std::filesystem::path& path) {
    const std::vector<uint8_t> d = ReadAll(path);
    IndexedPicture pic;
    if (d.size() < 54 || d[0] != 'B' || d[1] != 'M') {
        ADD_FAILURE() << path << " is not a BMP file";
        return pic;
    }
    const uint32_t offset = Little32(d, 10);
    const auto width = static_cast<int32_t>(Little32(d, 18));
    const auto height = static_cast<int32_t>(Little32(d, 22));
    const uint16_t bits = static_cast<uint16_t>(d[28] | d[29] << 8);
    EXPECT_EQ(bits, 8);
    EXPECT_GT(height, 0) << "rows are stored bottom row first";
    if (bits != 8 || width <= 0 || height <= 0 ||
        d.size() < offset + static_cast<size_t>(width) * height) {
        ADD_FAILURE() << path << " has an unexpected layout";
        return pic;
    }
    pic.width = width;
    pic.height = height;
    for (int i = 0; i < 256; ++i) pic.colors[i] = Little32(d, 54 + 4 * i) & 0xFFFFFF;
    pic.pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const size_t from = offset + static_cast<size_t>(height - 1 - y) * width;
        std::copy_n(d.begin() + static_cast<std::ptrdiff_t>(from), width,
                    pic.pixels.begin() + static_cast<std::ptrdiff_t>(y) * width);
    }
    return pic;
}

// Decodes what EncodePng makes: checks every chunk's CRC, the zlib header, each stored block's
// length pair and the Adler-32 sum, and that every row uses filter type 0.
inline IndexedPicture DecodePng(const std::vector<uint8_t>& d) {
    IndexedPicture pic;
    static const uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (d.size() < 8 || !std::equal(std::begin(kSignature), std::end(kSignature), d.begin())) {
        ADD_FAILURE() << "no PNG signature";
        return pic;
    }
    std::vector<uint8_t> zlib;
    bool ended = false;
    size_t at = 8;
    while (at + 12 <= d.size() && !ended) {
        const uint32_t length = Big32(d, at);
        const std::string type(d.begin() + static_cast<std::ptrdiff_t>(at + 4),
                               d.begin() + static_cast<std::ptrdiff_t>(at + 8));
        if (at + 12 + length > d.size()) break;
        const auto body = std::span(d).subspan(at + 8, length);
        EXPECT_EQ(Crc32(std::span(d).subspan(at + 4, length + 4)), Big32(d, at + 8 + length))
            << "CRC of chunk " << type;
        if (type == "IHDR") {
            pic.width = static_cast<int>(Big32(d, at + 8));
            pic.height = static_cast<int>(Big32(d, at + 12));
            EXPECT_EQ(body[8], 8) << "bit depth";
            EXPECT_EQ(body[9], 3) << "indexed colour";
            EXPECT_EQ(body[12], 0) << "not interlaced";
        } else if (type == "PLTE") {
            for (size_t i = 0; i < 256 && 3 * i + 2 < length; ++i) {
                pic.colors[i] = body[3 * i] << 16 | body[3 * i + 1] << 8 | body[3 * i + 2];
            }
        } else if (type == "IDAT") {
            zlib.insert(zlib.end(), body.begin(), body.end());
        } else if (type == "IEND") {
            ended = true;
        }
        at += 12 + length;
    }
    EXPECT_TRUE(ended) << "IEND missing";
    EXPECT_EQ(at, d.size()) << "bytes after IEND";
    if (zlib.size() < 6) {
        ADD_FAILURE() << "no image data";
        return pic;
    }
    EXPECT_EQ((zlib[0] << 8 | zlib[1]) % 31, 0) << "zlib header check";
    EXPECT_EQ(zlib[0] & 0x0F, 8) << "deflate";
    std::vector<uint8_t> raw;
    size_t z = 2;
    for (bool last = false; !last;) {
        if (z + 5 > zlib.size()) {
            ADD_FAILURE() << "deflate stream cut short";
            return pic;
        }
        last = zlib[z] & 1;
        EXPECT_EQ(zlib[z] & 6, 0) << "stored block expected";
        const uint16_t len = static_cast<uint16_t>(zlib[z + 1] | zlib[z + 2] << 8);
        const uint16_t nlen = static_cast<uint16_t>(zlib[z + 3] | zlib[z + 4] << 8);
        EXPECT_EQ(static_cast<uint16_t>(~len), nlen);
        z += 5;
        if (z + len > zlib.size()) {
            ADD_FAILURE() << "stored block runs past the data";
            return pic;
        }
        raw.insert(raw.end(), zlib.begin() + static_cast<std::ptrdiff_t>(z),
                   zlib.begin() + static_cast<std::ptrdiff_t>(z + len));
        z += len;
    }
    EXPECT_EQ(z + 4, zlib.size());
    EXPECT_EQ(Adler32(raw), Big32(zlib, z));
    const size_t stride = static_cast<size_t>(pic.width) + 1;
    if (raw.size() != stride * pic.height) {
        ADD_FAILURE() << "image data has " << raw.size() << " bytes";
        return pic;
    }
    for (int y = 0; y < pic.height; ++y) {
        EXPECT_EQ(raw[y * stride], 0) << "filter type of row " << y;
        pic.pixels.insert(pic.pixels.end(),
                          raw.begin() + static_cast<std::ptrdiff_t>(y * stride + 1),
                          raw.begin() + static_cast<std::ptrdiff_t>((y + 1) * stride));
    }
    return pic;
}
