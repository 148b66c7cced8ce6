#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "machine/machine.h"
#include "machine/picture_bits.h"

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

// The same for a horizontally flipped sprite: bit k of the plane byte lands on pixel k.
constexpr std::array<uint64_t, 256> kMirroredPlaneMask = [] {
    std::array<uint64_t, 256> table{};
    for (int b = 0; b < 256; ++b) {
        std::array<uint8_t, 8> bytes{};
        for (int j = 0; j < 8; ++j) bytes[j] = ((b >> j) & 1) ? 0xFF : 0x00;
        table[b] = std::bit_cast<uint64_t>(bytes);
    }
    return table;
}();

// Where each row of a sprite starts among its pattern bytes: for 8x8 and 8x16 sprites, each
// upright and flipped vertically. An 8x16 sprite's lower half is the next tile, 16 bytes on.
constexpr std::array<std::array<uint8_t, 16>, 4> kSpriteRowOffsets = [] {
    std::array<std::array<uint8_t, 16>, 4> table{};
    for (int tall = 0; tall < 2; ++tall) {
        const int height = tall ? 16 : 8;
        for (int flip = 0; flip < 2; ++flip) {
            for (int r = 0; r < height; ++r) {
                const int patternRow = flip ? height - 1 - r : r;
                table[2 * tall + flip][r] = static_cast<uint8_t>(patternRow + (patternRow & 8));
            }
        }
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

// Short bands: each pattern row is worked out from the sub-palette words.
class WordPainter {
public:
    WordPainter(const uint8_t* palette, uint8_t* const* patternPages) : pages_(patternPages) {
        for (int s = 0; s < 4; ++s) words_[s] = MakeWords(palette + 4 * s);
    }
    // A tile's 16 bytes never straddle a 1 KB pattern page.
    const uint8_t* Pattern(unsigned tile) const { return pages_[tile >> 6] + 16 * (tile & 63); }
    const SubPaletteWords* Colors(unsigned sub) const { return &words_[sub]; }
    static void Put(uint8_t* out, const SubPaletteWords* w, uint8_t lo, uint8_t hi) {
        const uint64_t a = kPlaneMask[lo];
        const uint64_t b = kPlaneMask[hi];
        const uint64_t pixels = w->base ^ (a & w->low) ^ (b & w->high) ^ (a & b & w->both);
        std::memcpy(out, &pixels, sizeof pixels);
    }

private:
    uint8_t* const* pages_;
    SubPaletteWords words_[4];
};

// With the colour tables a pattern row is three loads and two operations. The tables follow the
// palette and are rebuilt only when one of its 16 bytes has changed since they were made, which
// costs about as much as drawing a couple of dozen lines with the sub-palette words.
// Rows[s][lo] holds the row's colours for low-plane byte lo as if the high plane were clear,
// Rows[s][256 + lo] what the high plane's set bits flip them by.
bool TablesMatch(const BackgroundColorTables& tables, const uint8_t* palette) {
    return tables.Valid && std::memcmp(tables.Palette, palette, sizeof tables.Palette) == 0;
}

void RebuildTables(BackgroundColorTables& tables, const uint8_t* palette) {
    for (int s = 0; s < 4; ++s) {
        const SubPaletteWords w = MakeWords(palette + 4 * s);
        for (int lo = 0; lo < 256; ++lo) {
            const uint64_t a = kPlaneMask[lo];
            tables.Rows[s][lo] = w.base ^ (a & w.low);
            tables.Rows[s][256 + lo] = w.high ^ (a & w.both);
        }
    }
    std::memcpy(tables.Palette, palette, sizeof tables.Palette);
    tables.Valid = true;
}

class TablePainter {
public:
    TablePainter(const BackgroundColorTables& tables, uint8_t* const* patternPages)
        : rows_(tables.Rows) {
        // A tile's 16 bytes never straddle a 1 KB pattern page.
        for (int page = 0; page < 4; ++page) {
            for (int tile = 0; tile < 64; ++tile) {
                patterns_[64 * page + tile] = patternPages[page] + 16 * tile;
            }
        }
    }
    const uint8_t* Pattern(unsigned tile) const { return patterns_[tile]; }
    const uint64_t* Colors(unsigned sub) const { return rows_[sub]; }
    static void Put(uint8_t* out, const uint64_t* rows, size_t lo, size_t hi) {
        const uint64_t* row = rows + lo;
        uint64_t pixels = kPlaneMask[hi] & row[256];
        pixels ^= row[0];
        std::memcpy(out, &pixels, sizeof pixels);
    }

private:
    const uint64_t (*rows_)[512];
    const uint8_t* patterns_[256];
};

// From this height on a band uses TablePainter even when the tables must be rebuilt first.
constexpr int32_t kTableBandRows = 24;

// Where a row of tiles comes from: its 32 name bytes and its 8 attribute bytes in one table.
struct TileRowSource {
    const uint8_t* names;
    const uint8_t* attributes;
    int32_t quadrantShift;  // 0 for the upper half of an attribute's area, 4 for the lower
    unsigned Sub(int32_t column) const {
        return (attributes[column >> 2] >> ((column & 2) + quadrantShift)) & 3;
    }
};

// Columns [from, to) of a row of tiles, lines [fineY, fineY + lines) of each, drawn from out
// rightwards. Whole tile rows (kLines = 8) are unrolled; band edges pass kLines = 0.
template <int32_t kLines, class Painter>
void DrawTileSpan(const Painter& painter, const TileRowSource source, int32_t from, int32_t to,
                  int32_t fineY, int32_t lines, uint8_t* out) {
    const auto draw = [&](int32_t column, const auto colors) {
        const uint8_t* pattern = painter.Pattern(source.names[column]) + fineY;
        uint8_t* tileOut = out + 8 * (column - from);
        if constexpr (kLines == 8) {
#pragma GCC unroll 8
            for (int32_t r = 0; r < 8; ++r) {
                Painter::Put(tileOut + kPictureWidth * r, colors, pattern[r], pattern[r + 8]);
            }
        } else {
            for (int32_t r = 0; r < lines; ++r) {
                Painter::Put(tileOut + kPictureWidth * r, colors, pattern[r], pattern[r + 8]);
            }
        }
    };
    // Tile by tile up to the first column of an attribute byte, then a byte's four columns at a
    // time, then tile by tile again.
    int32_t column = from;
    for (; column < to && (column & 3); ++column) draw(column, painter.Colors(source.Sub(column)));
    for (; column + 4 <= to; column += 4) {
        const unsigned bits = source.attributes[column >> 2] >> source.quadrantShift;
        const auto leftColors = painter.Colors(bits & 3);
        const auto rightColors = painter.Colors((bits >> 2) & 3);
        draw(column, leftColors);
        draw(column + 1, leftColors);
        draw(column + 2, rightColors);
        draw(column + 3, rightColors);
    }
    for (; column < to; ++column) draw(column, painter.Colors(source.Sub(column)));
}

// Rows [from, to) of the picture, a row of tiles at a time (the rows whose ScrollY + row share
// the same v >> 3).
template <class Painter>
void DrawBackground(const Painter& painter, const uint8_t* videoRam, uint8_t control,
                    uint8_t scrollX, uint8_t scrollY, int32_t from, int32_t to,
                    uint8_t (*picture)[kPictureWidth]) {
    const uint16_t ntBase = static_cast<uint16_t>(0x2000 + 0x400 * (control & kControlNameTable));
    const int32_t firstColumn = scrollX >> 3;  // whole tiles only: fine X is ignored
    for (int32_t row = from; row < to;) {
        const int32_t v = scrollY + row;
        int32_t tileRow = v >> 3;
        const int32_t fineY = v & 7;
        const int32_t lines = std::min(8 - fineY, to - row);
        uint16_t table = ntBase;
        if (tileRow >= 30) {
            tileRow -= 30;
            table ^= 0x800;
        }
        // A vertical scroll above 239 stored directly can push the row to 30 or 31, the
        // attribute bytes; they still lie inside the table.
        const int32_t shift = 2 * (tileRow & 2);
        const uint16_t nextTable = table ^ 0x400;
        const TileRowSource left{videoRam + table + 32 * tileRow,
                                 videoRam + table + 0x3C0 + 8 * (tileRow >> 2), shift};
        const TileRowSource right{videoRam + nextTable + 32 * tileRow,
                                  videoRam + nextTable + 0x3C0 + 8 * (tileRow >> 2), shift};
        uint8_t* out = picture[row];
        uint8_t* wrapOut = out + 8 * (32 - firstColumn);
        if (lines == 8) {
            DrawTileSpan<8>(painter, left, firstColumn, 32, 0, 8, out);
            DrawTileSpan<8>(painter, right, 0, firstColumn, 0, 8, wrapOut);
        } else {
            DrawTileSpan<0>(painter, left, firstColumn, 32, fineY, lines, out);
            DrawTileSpan<0>(painter, right, 0, firstColumn, fineY, lines, wrapOut);
        }
        row += lines;
    }
}
}  // namespace

void Machine::RenderBand(int32_t first, int32_t last) {
    // Without a cartridge's pattern pages there is nothing to draw from: the band stays black.
    // (A started cartridge maps all eight; this keeps a machine without one safe.)
    const bool patternsMapped =
        std::find(std::begin(PpuPages), std::end(PpuPages), nullptr) == std::end(PpuPages);
    if (!(PpuMask & kMaskShowBackground) || !patternsMapped) {
        const int32_t from = std::max(first, 0);
        const int32_t to = std::min(last + 1, kPictureHeight - 1);
        for (int32_t row = from; row <= to; ++row) {
            std::memset(FramePicture[row], kBlack, kPictureWidth);
        }
    } else {
        const int32_t from = std::max(first, 0);
        const int32_t to = std::min(last + 1, kPictureHeight);
        const uint8_t* palette = VideoRam + 0x3F00;
        uint8_t* const* patternPages =
            PpuPages + ((PpuControl & kControlBackgroundPatterns) ? 4 : 0);
        const bool tablesReady = TablesMatch(BackgroundColors, palette);
        if (from < to && (tablesReady || to - from >= kTableBandRows)) {
            if (!tablesReady) RebuildTables(BackgroundColors, palette);
            const TablePainter painter(BackgroundColors, patternPages);
            DrawBackground(painter, VideoRam, PpuControl, ScrollX, ScrollY, from, to, FramePicture);
        } else if (from < to) {
            const WordPainter painter(palette, patternPages);
            DrawBackground(painter, VideoRam, PpuControl, ScrollX, ScrollY, from, to, FramePicture);
        }
    }
    if (patternsMapped) DrawSprites(first, last + 1);
}

void Machine::DrawSprites(int32_t first, int32_t limit) {
    const int32_t height = (PpuControl & kControlTallSprites) ? 16 : 8;
    const uint16_t smallBase = (PpuControl & kControlSpritePatterns) ? 0x1000 : 0;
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
        if (rowFrom > rowTo) continue;

        // The sprite's 16 (8x8) or 32 (8x16: the even tile, then the odd one) pattern bytes
        // lie in one 1 KB page.
        const uint16_t address =
            height == 8 ? static_cast<uint16_t>(smallBase + tile * 16)
                        : static_cast<uint16_t>((tile & 1) * 0x1000 + (tile & 0xFE) * 16);
        const uint8_t* pattern = PpuPages[address >> 10] + (address & 0x3FF);
        const SubPaletteWords w = words[attributes & 3];
        const uint64_t* masks = (attributes & 0x40) ? kMirroredPlaneMask.data() : kPlaneMask.data();
        const uint8_t* rowOffsets =
            kSpriteRowOffsets[(height == 16 ? 2 : 0) + (attributes >> 7)].data();

        uint8_t* out = FramePicture[y + rowFrom] + x;
        for (int32_t r = rowFrom; r <= rowTo; ++r, out += kPictureWidth) {
            const uint8_t* rowPattern = pattern + rowOffsets[r];
            const uint8_t lo = rowPattern[0];
            const uint8_t hi = rowPattern[8];
            if (!(lo | hi)) continue;  // wholly transparent row
            const uint64_t a = masks[lo];
            const uint64_t b = masks[hi];
            const uint64_t opaque = a | b;  // value 0 is transparent
            const uint64_t pixels = w.base ^ (a & w.low) ^ (b & w.high) ^ (a & b & w.both);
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
