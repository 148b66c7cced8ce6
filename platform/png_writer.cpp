#include "platform/png_writer.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace {

constexpr size_t kMaxStoredBlock = 65535;

void PutBig32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

void PutChunk(std::vector<uint8_t>& out, const char (&type)[5], std::span<const uint8_t> data) {
    PutBig32(out, static_cast<uint32_t>(data.size()));
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBig32(out, Crc32(std::span(out).subspan(typeAt)));
}

// A zlib stream of stored (uncompressed) deflate blocks.
std::vector<uint8_t> ZlibStored(std::span<const uint8_t> raw) {
    std::vector<uint8_t> out = {0x78, 0x01};  // deflate, 32 KB window; 0x7801 % 31 == 0
    size_t at = 0;
    do {
        const size_t length = std::min(kMaxStoredBlock, raw.size() - at);
        const bool last = at + length == raw.size();
        out.push_back(last ? 1 : 0);  // BFINAL, BTYPE 00
        out.push_back(static_cast<uint8_t>(length));
        out.push_back(static_cast<uint8_t>(length >> 8));
        out.push_back(static_cast<uint8_t>(~length));
        out.push_back(static_cast<uint8_t>(~length >> 8));
        out.insert(out.end(), raw.begin() + at, raw.begin() + at + length);
        at += length;
    } while (at < raw.size());
    PutBig32(out, Adler32(raw));
    return out;
}

}  // namespace

uint32_t Crc32(std::span<const uint8_t> data, uint32_t crc) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (uint8_t byte : data) crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

uint32_t Adler32(std::span<const uint8_t> data) {
    constexpr uint32_t kMod = 65521;
    uint32_t a = 1, b = 0;
    for (uint8_t byte : data) {
        a = (a + byte) % kMod;
        b = (b + a) % kMod;
    }
    return (b << 16) | a;
}

std::vector<uint8_t> EncodePng(int width, int height, std::span<const uint8_t> pixels,
                               const std::array<uint32_t, 256>& colorTable) {
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
        throw std::invalid_argument("EncodePng: picture size does not match its pixels");
    }
    static constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> out(std::begin(kSignature), std::end(kSignature));

    std::vector<uint8_t> header;
    PutBig32(header, static_cast<uint32_t>(width));
    PutBig32(header, static_cast<uint32_t>(height));
    // 8 bits per pixel, indexed colour, deflate, filter method 0, not interlaced
    header.insert(header.end(), {8, 3, 0, 0, 0});
    PutChunk(out, "IHDR", header);

    std::vector<uint8_t> palette;
    for (uint32_t rgb : colorTable) {
        palette.push_back(static_cast<uint8_t>(rgb >> 16));
        palette.push_back(static_cast<uint8_t>(rgb >> 8));
        palette.push_back(static_cast<uint8_t>(rgb));
    }
    PutChunk(out, "PLTE", palette);

    // Every row starts with filter type 0 (none).
    std::vector<uint8_t> raw;
    raw.reserve(pixels.size() + static_cast<size_t>(height));
    for (int row = 0; row < height; ++row) {
        raw.push_back(0);
        const auto line = pixels.subspan(static_cast<size_t>(row) * width, width);
        raw.insert(raw.end(), line.begin(), line.end());
    }
    PutChunk(out, "IDAT", ZlibStored(raw));
    PutChunk(out, "IEND", {});
    return out;
}

void WritePng(const std::filesystem::path& path, const uint8_t (&picture)[240][256],
              const std::array<uint32_t, 256>& colorTable) {
    const std::vector<uint8_t> data =
        EncodePng(256, 240, std::span(&picture[0][0], 256 * 240), colorTable);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) throw std::runtime_error("Cannot create the picture file " + path.string());
    file.write(reinterpret_cast<const char*>(data.data()), std::ssize(data));
    file.close();
    if (!file) {
        // Never leave a truncated picture behind under the requested name.
        std::error_code ignored;
        if (std::filesystem::is_regular_file(path, ignored)) std::filesystem::remove(path, ignored);
        throw std::runtime_error("Cannot write the picture file " + path.string());
    }
}
