// A whole visible line with rendering on, in a few tight loops: the same fetches (and A12 changes,
// with their dots) in the same order as the dot-by-dot path, the same pixels, flags and end state.
// The processor cannot touch the registers within one RunTo, so the mask, control and palette
// stand still for the whole line.
#include <array>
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
inline void DecodeTile(uint8_t* out, uint8_t low, uint8_t high, uint8_t attribute) {
    const uint64_t lowBits = kSpread[low];
    const uint64_t highBits = kSpread[high];
    // Opaque bytes are 1 in (low | high); times the palette bits puts them where they belong.
    const uint64_t pixels =
        lowBits | highBits << 1 | (lowBits | highBits) * static_cast<uint64_t>(attribute << 2);
    std::memcpy(out, &pixels, sizeof pixels);
}

}  // namespace

void PictureUnit::RenderVisibleLine() {
    const uint64_t base = State.Dots;  // dot d of this line has the index base + d
    const uint8_t mask = State.Mask;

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
    for (int tile = 0; tile < 32; ++tile) {
        const uint64_t at = base + 1 + static_cast<uint64_t>(tile) * 8;
        FetchName(at);
        FetchAttribute(at + 2);
        FetchPatternLow(at + 4);
        FetchPatternHigh(at + 6);
        IncrementCoarseX();
        DecodeTile(&background[16 + tile * 8], State.PatternLowLatch, State.PatternHighLatch,
                   State.AttributeLatch);
    }
    IncrementY();

    EvaluateLine();

    // Pixels, with sprite 0 hit where both layers are opaque.
    const bool showBackground = (mask & kMaskBackground) != 0;
    const bool showSprites = (mask & kMaskSprites) != 0;
    const int backgroundFrom = showBackground ? ((mask & kMaskBackgroundLeft) ? 0 : 8) : 256;
    const int spritesFrom = showSprites ? ((mask & kMaskSpritesLeft) ? 0 : 8) : 256;
    const uint8_t greyscale = (mask & kMaskGreyscale) ? 0x30 : 0x3F;
    uint8_t colours[32];
    for (int i = 0; i < 32; ++i) {
        colours[i] = static_cast<uint8_t>((State.Palette[(i & 3) ? i : 0] & greyscale) |
                                          State.CurrentSlot << 6);
    }
    uint8_t scratch[256];
    uint8_t* row = Picture ? Picture[State.Line] : scratch;
    const uint8_t* shown = &background[State.FineX];
    for (int x = 0; x < backgroundFrom && x < 256; ++x) row[x] = colours[0];
    for (int x = backgroundFrom; x < 256; ++x) row[x] = colours[shown[x]];
    // Sprites over it, 8 pixels at a time where the sprite output has any.
    bool hit = (State.Status & kStatusSpriteZeroHit) != 0;
    for (int group = spritesFrom; group < 256; group += 8) {
        uint64_t any;
        std::memcpy(&any, &State.SpriteLine[group], sizeof any);
        if (any == 0) continue;
        for (int x = group; x < group + 8; ++x) {
            const uint8_t sprite = State.SpriteLine[x];
            if (sprite == 0) continue;
            const int colour = x >= backgroundFrom ? shown[x] : 0;
            // Sprite 0 hit: both opaque, never at x=255.
            if (!hit && (sprite & kSpriteZero) && colour != 0 && x != 255) {
                State.Status |= kStatusSpriteZeroHit;
                hit = true;
            }
            if (colour == 0 || !(sprite & kSpriteBehind)) row[x] = colours[sprite & kSpriteColour];
        }
    }

    // Dots 257-320: the horizontal copy, then the sprite fetches for the next line.
    State.V = static_cast<uint16_t>((State.V & ~kHorizontalBits) | (State.T & kHorizontalBits));
    std::memset(State.SpriteLine, 0, sizeof State.SpriteLine);
    const uint16_t garbage = kNameTableBase | (State.V & 0x0FFF);
    for (int slot = 0; slot < 8; ++slot) {
        const uint64_t at = base + 257 + static_cast<uint64_t>(slot) * 8;
        SetBus(garbage, at);
        SetBus(garbage, at + 2);
        const uint16_t address = SpritePatternAddress(slot);
        SetBus(address, at + 4);
        State.SpritePatternLow = PatternPages[address >> 10][address & 0x3FF];
        SetBus(static_cast<uint16_t>(address | 8), at + 6);
        State.SpritePatternHigh = PatternPages[address >> 10][(address | 8) & 0x3FF];
        if (slot < State.EvalFound) LoadSpriteUnit(slot);
    }
    State.OamAddress = 0;

    // Dots 321-340: the next line's first two tiles, then two unused name table fetches.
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
    State.PatternShiftLow = static_cast<uint16_t>(firstLow << 8 | State.PatternLowLatch);
    State.PatternShiftHigh = static_cast<uint16_t>(firstHigh << 8 | State.PatternHighLatch);
    State.AttributeShiftLow = static_cast<uint16_t>(((firstAttribute & 1) ? 0xFF00 : 0) |
                                                    ((State.AttributeLatch & 1) ? 0xFF : 0));
    State.AttributeShiftHigh = static_cast<uint16_t>(((firstAttribute & 2) ? 0xFF00 : 0) |
                                                     ((State.AttributeLatch & 2) ? 0xFF : 0));
    State.OamLatch = State.SecondaryOam[0];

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
