#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "machine/machine.h"

// Rows are clamped to the picture whatever the caller passes, so no write can leave it.

namespace {
constexpr uint8_t kBlack = 63;

// A tile's pattern row is drawn as one 8-byte word: PlaneMask[b] has byte j (in memory order,
// so pixel j) all ones when bit 7 - j of the plane byte b is set.
constexpr std::array<uint64_t, 256> kPlaneMask = [] {
    std::array<uint64_t, 256> table{};
    for (int b = 0; b < 256; ++b) {
        std::array<uint8_t, 8> bytes{};
        for (int j = 0; j < 8; ++j) bytes[j] = ((b >> (7 - j)) & 1) ? 0xFF : 0x00;
        table[b] = std::bit_cast<uint64_t>(bytes);
    }
    return table;
}();

// Each byte with its bits in the opposite order.
constexpr std::array<uint8_t, 256> kReverse = [] {
    std::array<uint8_t, 256> table{};
    for (int b = 0; b < 256; ++b) {
        int reversed = 0;
        for (int k = 0; k < 8; ++k) reversed |= ((b >> k) & 1) << (7 - k);
        table[b] = static_cast<uint8_t>(reversed);
    }
    return table;
}();

constexpr uint64_t Broadcast(uint8_t value) {
    return value * 0x0101010101010101ull;
}

// A sub-palette's four colours in every byte, arranged so that with the plane masks a (low
// plane) and b (high plane) the pixels are base ^ (a & low) ^ (b & high) ^ (a & b & both).
struct SubPaletteWords {
    uint64_t base, low, high, both;
};

SubPaletteWords MakeWords(const uint8_t* colors) {
    const auto mix = [](unsigned bits) { return Broadcast(static_cast<uint8_t>(bits)); };
    return {mix(colors[0]), mix(colors[0] ^ colors[1]), mix(colors[0] ^ colors[2]),
            mix(colors[0] ^ colors[1] ^ colors[2] ^ colors[3])};
}
}  // namespace

void Machine::RenderBand(int32_t first, int32_t last) {
    if (!(PpuMask & 0x08)) {
        const int32_t from = std::max(first, 0);
        const int32_t to = std::min(last + 1, kPictureHeight - 1);
        for (int32_t row = from; row <= to; ++row) {
            std::memset(FramePicture[row], kBlack, kPictureWidth);
        }
    } else {
        const uint16_t patBase = (PpuControl & 0x10) ? 0x1000 : 0;
        const uint16_t ntBase = static_cast<uint16_t>(0x2000 + 0x400 * (PpuControl & 3));
        const uint8_t* palette = VideoRam + 0x3F00;
        SubPaletteWords words[4];
        for (int s = 0; s < 4; ++s) words[s] = MakeWords(palette + 4 * s);

        // The 32 tiles of a row of the name table, resolved once for its (up to) 8 rows:
        // where each tile's 16 pattern bytes are and which sub-palette it takes.
        const uint8_t* tilePattern[32];
        const SubPaletteWords* tileWords[32];
        int32_t resolvedRow = -1;

        const int32_t from = std::max(first, 0);
        const int32_t to = std::min(last, kPictureHeight - 1);
        for (int32_t row = from; row <= to; ++row) {
            const int32_t v = ScrollY + row;
            int32_t tileRow = v >> 3;
            const int32_t fineY = v & 7;
            uint16_t table = ntBase;
            if (tileRow >= 30) {
                tileRow -= 30;
                table ^= 0x800;
            }
            const int32_t rowKey = table << 6 | tileRow;
            if (rowKey != resolvedRow) {
                resolvedRow = rowKey;
                for (int32_t t = 0; t < 32; ++t) {
                    int32_t column = (ScrollX >> 3) + t;  // whole tiles only: fine X is ignored
                    uint16_t tileTable = table;
                    if (column >= 32) {
                        column -= 32;
                        tileTable ^= 0x400;
                    }
                    // A vertical scroll above 239 stored directly could push the row past 29;
                    // the masks keep even that inside VideoRam.
                    const uint8_t tile = VideoRam[(tileTable + 32 * tileRow + column) & 0x3FFF];
                    const uint8_t attribute =
                        VideoRam[(tileTable + 0x3C0 + 8 * (tileRow >> 2) + (column >> 2)) & 0x3FFF];
                    const unsigned sub = (attribute >> ((column & 2) + 2 * (tileRow & 2))) & 3;
                    // A tile's 16 bytes never straddle a 1 KB pattern page.
                    const uint16_t address = static_cast<uint16_t>(patBase + 16 * tile);
                    tilePattern[t] = PpuPages[address >> 10] + (address & 0x3FF);
                    tileWords[t] = &words[sub];
                }
            }
            uint8_t* out = FramePicture[row];
            for (int32_t t = 0; t < 32; ++t) {
                const uint64_t a = kPlaneMask[tilePattern[t][fineY]];
                const uint64_t b = kPlaneMask[tilePattern[t][fineY + 8]];
                const SubPaletteWords& w = *tileWords[t];
                const uint64_t pixels = w.base ^ (a & w.low) ^ (b & w.high) ^ (a & b & w.both);
                std::memcpy(out + 8 * t, &pixels, sizeof pixels);
            }
        }
    }
    DrawSprites(first, last + 1);
}

void Machine::DrawSprites(int32_t first, int32_t limit) {
    const int32_t height = (PpuControl & 0x20) ? 16 : 8;
    const uint16_t smallBase = (PpuControl & 0x08) ? 0x1000 : 0;
    const int32_t top = std::max(first, 0);
    const int32_t bottom = std::min(limit, kPictureHeight - 1);
    if (top > bottom) return;
    SubPaletteWords words[4];
    for (int i = 0; i < 4; ++i) words[i] = MakeWords(VideoRam + 0x3F10 + 4 * i);

    // Highest index first, so lower-numbered sprites end up in front.
    for (int s = 63; s >= 0; --s) {
        const uint8_t* sprite = SpriteRam + 4 * s;
        const int32_t y = sprite[0];
        const uint8_t tile = sprite[1];
        const uint8_t attributes = sprite[2];
        const int32_t x = sprite[3];
        const int32_t rowFrom = std::max(top - y, 0);
        const int32_t rowTo = std::min(bottom - y, height - 1);
        const SubPaletteWords& w = words[attributes & 3];
        const bool flipX = attributes & 0x40;
        const bool flipY = attributes & 0x80;

        for (int32_t r = rowFrom; r <= rowTo; ++r) {
            const int32_t patternRow = flipY ? height - 1 - r : r;
            uint16_t address;
            if (height == 8) {
                address = static_cast<uint16_t>(smallBase + tile * 16 + patternRow);
            } else {
                address = static_cast<uint16_t>((tile & 1) * 0x1000 + (tile & 0xFE) * 16 +
                                                patternRow + (patternRow >= 8 ? 8 : 0));
            }
            uint8_t lo = PatternByte(address);
            uint8_t hi = PatternByte(static_cast<uint16_t>(address + 8));
            if (!(lo | hi)) continue;  // wholly transparent row
            if (flipX) {
                // Mirrored, bit k of the plane bytes lands on column x + k.
                lo = kReverse[lo];
                hi = kReverse[hi];
            }
            const uint64_t a = kPlaneMask[lo];
            const uint64_t b = kPlaneMask[hi];
            const uint64_t opaque = a | b;  // value 0 is transparent
            const uint64_t pixels = w.base ^ (a & w.low) ^ (b & w.high) ^ (a & b & w.both);
            uint8_t* out = FramePicture[y + r] + x;
            if (x <= kPictureWidth - 8) {
                uint64_t under;
                std::memcpy(&under, out, sizeof under);
                under = (under & ~opaque) | (pixels & opaque);
                std::memcpy(out, &under, sizeof under);
            } else {
                // Clipped at the right edge.
                uint8_t pixelBytes[8], opaqueBytes[8];
                std::memcpy(pixelBytes, &pixels, 8);
                std::memcpy(opaqueBytes, &opaque, 8);
                for (int32_t j = 0; j < kPictureWidth - x; ++j) {
                    if (opaqueBytes[j]) out[j] = pixelBytes[j];
                }
            }
        }
    }
}
