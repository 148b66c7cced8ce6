// Visible lines with rendering on in blocks: a whole line in a few tight loops, or a partial line
// as tile groups (8 dots) and the sprite-fetch and prefetch stretches. Each block makes the same
// fetches (and A12 changes, with their dots) in the same order as the dot-by-dot path and leaves
// the same pixels, flags and state. The processor cannot touch the registers within one RunTo, so
// the mask, control and palette stand still for the whole block.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "console_ppu/picture_unit.h"
#include "console_ppu/picture_unit_bits.h"
#include "console_ppu/picture_unit_pipeline.h"

using namespace picture_bits;

namespace {

// Each bit of a pattern byte spread to one byte, leftmost pixel in the lowest byte.
constexpr std::array<uint64_t, 256> SpreadBits() {
    std::array<uint64_t, 256> table{};
    for (int b = 0; b < 256; ++b) {
        for (int i = 0; i < 8; ++i) {
            if ((b >> (7 - i)) & 1) table[b] |= uint64_t{1} << (i * 8);
        }
    }
    return table;
}
constexpr std::array<uint64_t, 256> kSpread = SpreadBits();

// 8 pixels of a tile: pattern bits | palette << 2, 0 where the pattern is transparent.
static_assert(std::endian::native == std::endian::little, "the lowest byte is the first pixel");
inline void DecodeTile(uint8_t* out, uint8_t low, uint8_t high, uint8_t attribute) {
    const uint64_t lowBits = kSpread[low];
    const uint64_t highBits = kSpread[high];
    // Opaque bytes are 1 in (low | high); times the palette bits puts them where they belong.
    const uint64_t pixels =
        lowBits | highBits << 1 | (lowBits | highBits) * static_cast<uint64_t>(attribute << 2);
    std::memcpy(out, &pixels, sizeof pixels);
}

}  // namespace

// The 32 tiles fetched on dots 1-256, decoded into `background` from position 16 on.
template <bool kWatchLatchTiles>
void PictureUnit::FetchLineTiles(uint64_t base, uint8_t* background) {
    for (int tile = 0; tile < 32; ++tile) {
        const uint64_t at = base + 1 + static_cast<uint64_t>(tile) * 8;
        FetchName(at);
        FetchAttribute(at + 2);
        FetchPatternLow(at + 4);
        const uint16_t address = FetchPatternHighOnly(at + 6);
        if constexpr (kWatchLatchTiles) WatchLatchTile(address);
        IncrementCoarseX();
        DecodeTile(&background[16 + tile * 8], State.PatternLowLatch, State.PatternHighLatch,
                   State.AttributeLatch);
    }
}

void PictureUnit::RenderVisibleLine() {
    const uint64_t base = State.Dots;  // dot d of this line has the index base + d
    if (LineStarted != nullptr) [[unlikely]]
        LineStarted(LineContext, State.Line, base);

    // Background: stream positions 0-15 come from the shifters (the two tiles fetched at the end
    // of the previous line), then the 32 tiles fetched on dots 1-256; pixel x shows x + fine X.
    uint8_t background[16 + 32 * 8];
    for (int position = 0; position < 16; ++position) {
        const int bit = 15 - position;
        const int pixel =
            ((State.PatternShiftLow >> bit) & 1) | (((State.PatternShiftHigh >> bit) & 1) << 1);
        background[position] =
            pixel ? static_cast<uint8_t>(pixel | (((State.AttributeShiftLow >> bit) & 1) << 2) |
                                         (((State.AttributeShiftHigh >> bit) & 1) << 3))
                  : 0;
    }
    // A board watching tiles $FD/$FE gets a loop of its own, so that others pay nothing a tile.
    if (LatchTileRead == nullptr) [[likely]] {
        FetchLineTiles<false>(base, background);
    } else {
        FetchLineTiles<true>(base, background);
    }
    IncrementY();

    EvaluateLine();

    ComposePixels(0, 256, &background[State.FineX]);

    State.Dot = 257;
    State.Dots = base + 257;
    FetchSpriteStretch();
    PrefetchStretch();
}

// Pixels fromX..toX-1 of the line: shown[x - fromX] is the background pixel at x (pattern bits |
// palette << 2), laid over by the sprite output, with sprite 0 hit where both are opaque.
void PictureUnit::ComposePixels(int fromX, int toX, const uint8_t* shown) {
    const uint8_t mask = State.Mask;
    const bool showBackground = (mask & kMaskBackground) != 0;
    const bool showSprites = (mask & kMaskSprites) != 0;
    const int backgroundFrom = showBackground ? ((mask & kMaskBackgroundLeft) ? 0 : 8) : 256;
    const int spritesFrom = showSprites ? ((mask & kMaskSpritesLeft) ? 0 : 8) : 256;
    const uint8_t slot = static_cast<uint8_t>(State.CurrentSlot << 6);
    auto colourOf = [&](int colour) {
        return static_cast<uint8_t>(State.Palette[(colour & 3) ? colour : 0] | slot);
    };
    uint8_t scratch[256];
    uint8_t* row = Picture ? Picture[State.Line] : scratch;
    if (toX - fromX == 256) {
        uint8_t colours[32];
        for (int i = 0; i < 32; ++i) colours[i] = colourOf(i);
        for (int x = 0; x < backgroundFrom && x < 256; ++x) row[x] = colours[0];
        for (int x = backgroundFrom; x < 256; ++x) row[x] = colours[shown[x]];  // fromX is 0
    } else {
        for (int x = fromX; x < toX; ++x) {
            row[x] = colourOf(x >= backgroundFrom ? shown[x - fromX] : 0);
        }
    }
    // Sprites over it, 8 pixels at a time where the sprite output has any.
    bool hit = (State.Status & kStatusSpriteZeroHit) != 0;
    for (int group = std::max(fromX, spritesFrom) & ~7; group < toX; group += 8) {
        uint64_t any;
        std::memcpy(&any, &State.SpriteLine[group], sizeof any);
        if (any == 0) continue;
        const int end = std::min(group + 8, toX);
        for (int x = std::max({group, fromX, spritesFrom}); x < end; ++x) {
            const uint8_t sprite = State.SpriteLine[x];
            if (sprite == 0) continue;
            const int colour = x >= backgroundFrom ? shown[x - fromX] : 0;
            // Sprite 0 hit: both opaque, never at x=255.
            if (!hit && (sprite & kSpriteZero) && colour != 0 && x != 255) {
                State.Status |= kStatusSpriteZeroHit;
                hit = true;
            }
            if (colour == 0 || !(sprite & kSpriteBehind)) row[x] = colourOf(sprite & kSpriteColour);
        }
    }
}

// Dots 1-256 of a visible line, from the next dot up to `end`, tile group by tile group: the
// shifters shift (and reload on 8k+1 past the first tile), the fetches that fall in the span;
// then the pixels and the sprite evaluation steps of the span.
void PictureUnit::RenderSpan(int end) {
    const int from = State.Dot;
    const int to = std::min(end, 257);
    const uint64_t at = State.Dots;
    const int fineX = State.FineX;
    uint8_t background[256] = {};  // only the span is read; zeroed for the compiler
    for (int dot = from; dot < to;) {
        const int group = ((dot - 1) & ~7) + 1;
        const int groupEnd = std::min(to, group + 8);
        if (dot >= 2) ShiftBackground(1);
        if (dot == group && dot >= 9) ReloadShifters();
        // The pixel of dot + i reads the shifters after i more shifts. Locals: the byte stores
        // could alias the state and force reloads.
        const unsigned low = State.PatternShiftLow, high = State.PatternShiftHigh;
        const unsigned paletteLow = State.AttributeShiftLow;
        const unsigned paletteHigh = State.AttributeShiftHigh;
        const int count = groupEnd - dot;
        uint8_t* out = &background[dot - from];
        for (int i = 0; i < count; ++i) {
            const int bit = 15 - fineX - i;
            const unsigned pixel = ((low >> bit) & 1) | (((high >> bit) & 1) << 1);
            out[i] = pixel ? static_cast<uint8_t>(pixel | (((paletteLow >> bit) & 1) << 2) |
                                                  (((paletteHigh >> bit) & 1) << 3))
                           : 0;
        }
        ShiftBackground(count - 1);
        for (int d = dot; d < groupEnd; ++d) {
            const uint64_t when = at + static_cast<uint64_t>(d - from);
            switch (d - group) {
                case 0: FetchName(when); break;
                case 2: FetchAttribute(when); break;
                case 4: FetchPatternLow(when); break;
                case 6: FetchPatternHigh(when); break;
                case 7:
                    IncrementCoarseX();
                    if (d == 256) IncrementY();
                    break;
                default: break;
            }
        }
        dot = groupEnd;
    }
    ComposePixels(from - 1, to - 1, background);
    for (int dot = from; dot < to; ++dot) EvaluateStep(dot);
    State.Dot = static_cast<uint16_t>(to);
    State.Dots = at + static_cast<uint64_t>(to - from);
}

// Dots 257-320 of a visible line: the shift and reload of 257, the horizontal copy, then the
// sprite fetches for the next line.
void PictureUnit::FetchSpriteStretch() {
    const uint64_t base = State.Dots - 257;
    ShiftBackground(1);
    ReloadShifters();
    State.V = static_cast<uint16_t>((State.V & ~kHorizontalBits) | (State.T & kHorizontalBits));
    std::memset(State.SpriteLine, 0, sizeof State.SpriteLine);
    const uint16_t garbage = kNameTableBase | (State.V & 0x0FFF);
    for (int slot = 0; slot < 8; ++slot) {
        const uint64_t at = base + 257 + static_cast<uint64_t>(slot) * 8;
        SetBus(garbage, at);
        SetBus(garbage, at + 2);
        const uint16_t address = SpritePatternAddress(slot);
        SetBus(address, at + 4);
        State.SpritePatternLow = spritePages_[address >> 10][address & 0x3FF];
        SetBus(static_cast<uint16_t>(address | 8), at + 6);
        State.SpritePatternHigh = spritePages_[address >> 10][(address | 8) & 0x3FF];
        if (LatchTileRead != nullptr) [[unlikely]]
            WatchLatchTile(static_cast<uint16_t>(address | 8));
        if (slot < State.EvalFound) LoadSpriteUnit(slot);
    }
    State.OamAddress = 0;
    State.OamLatch = State.SecondaryOam[31];
    State.Dot = 321;
    State.Dots = base + 321;
}

// Dots 321-340 of a visible line: the next line's first two tiles, then two unused name table
// fetches; the line ends.
void PictureUnit::PrefetchStretch() {
    const uint64_t base = State.Dots - 321;
    FetchName(base + 321);
    FetchAttribute(base + 323);
    FetchPatternLow(base + 325);
    FetchPatternHigh(base + 327);
    IncrementCoarseX();
    const uint8_t firstLow = State.PatternLowLatch;
    const uint8_t firstHigh = State.PatternHighLatch;
    const uint8_t firstAttribute = State.AttributeLatch;
    FetchName(base + 329);
    FetchAttribute(base + 331);
    FetchPatternLow(base + 333);
    FetchPatternHigh(base + 335);
    IncrementCoarseX();
    FetchName(base + 337);
    FetchName(base + 339);
    // Sixteen shifts with reloads on 329 and 337 leave exactly the two tiles in the shifters.
    State.PatternShiftLow = static_cast<uint16_t>(firstLow << 8 | State.PatternLowLatch);
    State.PatternShiftHigh = static_cast<uint16_t>(firstHigh << 8 | State.PatternHighLatch);
    State.AttributeShiftLow = static_cast<uint16_t>(((firstAttribute & 1) ? 0xFF00 : 0) |
                                                    ((State.AttributeLatch & 1) ? 0xFF : 0));
    State.AttributeShiftHigh = static_cast<uint16_t>(((firstAttribute & 2) ? 0xFF00 : 0) |
                                                     ((State.AttributeLatch & 2) ? 0xFF : 0));
    State.OamLatch = State.SecondaryOam[0];
    State.Dot = 0;
    State.Dots = base + kDotsPerLine;
    ++State.Line;
}

// Sprite evaluation for a whole line. With OAMADDR at 0 (as the previous line's sprite fetches
// leave it) the scan always ends before dot 256, so only its outcome matters; otherwise the
// evaluation runs step by step.
void PictureUnit::EvaluateLine() {
    if (State.OamAddress != 0) {
        for (int dot = 1; dot <= 256; ++dot) EvaluateStep(dot);
        return;
    }
    std::memset(State.SecondaryOam, 0xFF, sizeof State.SecondaryOam);
    const int height = (State.Control & kControlTallSprites) ? 16 : 8;
    const int line = State.Line;
    const uint8_t* oam = Oam;
    int found = 0;
    int index = 0;
    int n = 0;
    State.SpriteZeroNext = false;
    for (; n < 64; ++n) {
        const uint8_t y = oam[n * 4];
        const int row = line - y;
        if (row >= 0 && row < height) {
            if (n == 0) State.SpriteZeroNext = true;
            std::memcpy(&State.SecondaryOam[index], &oam[n * 4], 4);
            index += 4;
            if (++found == 8) {
                ++n;
                break;
            }
        } else {
            // The Y byte of a sprite out of range still lands in the next free slot.
            State.SecondaryOam[index] = y;
        }
    }
    if (found == 8) {
        // The buggy search for a ninth sprite: a miss steps both the sprite and the byte index.
        for (int m = 0; n < 64; ++n, m = (m + 1) & 3) {
            const int row = line - oam[n * 4 + m];
            if (row >= 0 && row < height) {
                State.Status |= kStatusOverflow;
                break;
            }
        }
    }
    State.EvalIndex = static_cast<uint8_t>(index);
    State.EvalCopy = 0;
    State.EvalFound = static_cast<uint8_t>(found);
    State.EvalPhase = kEvalDone;
}
