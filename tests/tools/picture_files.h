// Test-side readers for the snapshot files: an 8-bit BMP as the snapshot command writes it, read
// byte by byte, and a palette PNG read with libpng. Both check the file as they go.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

namespace png_reading {
// Plain data only: libpng leaves by longjmp, which must not skip a destructor.
struct Source {
    const uint8_t* data;
    size_t size;
    size_t at;
    char message[160];
};

[[noreturn]] inline void OnError(png_structp png, png_const_charp message) {
    auto* source = static_cast<Source*>(png_get_error_ptr(png));
    std::snprintf(source->message, sizeof source->message, "%s", message);
    png_longjmp(png, 1);
}

inline void OnWarning(png_structp, png_const_charp) {}

inline void ReadBytes(png_structp png, png_bytep out, size_t length) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (length > source->size - source->at) png_error(png, "file cut short");
    std::memcpy(out, source->data + source->at, length);
    source->at += length;
}

// Reads the size, the layout (bit depth, colour type, interlace), the palette and the rows.
// False with source.message set on any libpng error or when it is not a 256-colour palette PNG.
inline bool Decode(Source& source, png_uint_32 (&size)[2], int (&layout)[3],
                   std::array<uint32_t, 256>& colors, std::vector<uint8_t>& pixels) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, OnError, OnWarning);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, ReadBytes);
    png_read_info(png, info);
    size[0] = png_get_image_width(png, info);
    size[1] = png_get_image_height(png, info);
    layout[0] = png_get_bit_depth(png, info);
    layout[1] = png_get_color_type(png, info);
    layout[2] = png_get_interlace_type(png, info);
    png_colorp palette = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &palette, &count);
    for (int i = 0; i < count && i < 256; ++i) {
        colors[static_cast<size_t>(i)] = static_cast<uint32_t>(palette[i].red) << 16 |
                                         static_cast<uint32_t>(palette[i].green) << 8 |
                                         palette[i].blue;
    }
    if (layout[0] != 8 || layout[1] != PNG_COLOR_TYPE_PALETTE || count != 256) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::snprintf(source.message, sizeof source.message, "not an 8-bit 256-colour palette PNG");
        return false;
    }
    pixels.resize(static_cast<size_t>(size[0]) * size[1]);  // before any row: no longjmp here
    for (png_uint_32 row = 0; row < size[1]; ++row) {
        png_read_row(png, pixels.data() + static_cast<size_t>(row) * size[0], nullptr);
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}
}  // namespace png_reading

// Decodes a PNG with libpng, expecting an 8-bit palette image with 256 colours, and checks that
// nothing follows its end. Adds a test failure and returns an empty picture otherwise.
inline IndexedPicture DecodePng(const std::vector<uint8_t>& d) {
    IndexedPicture pic;
    if (d.size() < 8 || png_sig_cmp(d.data(), 0, 8) != 0) {
        ADD_FAILURE() << "no PNG signature";
        return pic;
    }
    png_reading::Source source{d.data(), d.size(), 0, {}};
    png_uint_32 size[2] = {};
    int layout[3] = {};
    std::vector<uint8_t> pixels;
    if (!png_reading::Decode(source, size, layout, pic.colors, pixels)) {
        ADD_FAILURE() << "PNG not decoded: " << source.message;
        return {};
    }
    EXPECT_EQ(layout[2], PNG_INTERLACE_NONE);
    EXPECT_EQ(source.at, d.size()) << "bytes after the end of the PNG";
    pic.width = static_cast<int>(size[0]);
    pic.height = static_cast<int>(size[1]);
    pic.pixels = std::move(pixels);
    return pic;
}
