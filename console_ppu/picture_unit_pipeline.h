// The picture unit's fetches and pixel output, shared by the dot-by-dot path and the whole-line
// path so that both move the same state the same way. Included by the unit's own .cpp files only.
#pragma once

#include <cstring>

#include "console_ppu/picture_unit.h"
#include "console_ppu/picture_unit_bits.h"

namespace picture_pipeline {

// The mask a colour index is ANDed with: greyscale keeps the brightness bits only.
inline uint8_t ColourMask(uint8_t mask) {
    return (mask & picture_bits::kMaskGreyscale) ? picture_bits::kGreyscaleColour
                                                 : picture_bits::kColourIndex;
}

// Palette RAM index of a $3Fxx address: $3F10/$3F14/$3F18/$3F1C are $3F00/$3F04/$3F08/$3F0C.
inline int PaletteIndex(uint16_t address) {
    int index = address & 0x1F;
    return (index & 0x13) == 0x10 ? index & 0x0F : index;
}

inline uint8_t ReverseBits(uint8_t b) {
    b = static_cast<uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = static_cast<uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
    return static_cast<uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

}  // namespace picture_pipeline

inline void PictureUnit::SetBus(uint16_t address, uint64_t dot) {
    const uint16_t before = State.BusAddress;
    const bool changed = ((address ^ before) & picture_bits::kA12) != 0;
    State.BusAddress = address;
    if (changed && A12Changed) {
        A12Changed(A12Context, (address & picture_bits::kA12) != 0, dot);
    }
    if (NameTableEntered != nullptr) [[unlikely]] {
        constexpr uint16_t kLines = picture_bits::kA13 | picture_bits::kA12;
        if ((address & kLines) == picture_bits::kA13 && (before & kLines) != picture_bits::kA13)
            NameTableEntered(NameTableContext, address);
    }
}

// Only the upper-plane rows of tiles $FD and $FE, in either pattern table, are reported.
inline void PictureUnit::WatchLatchTile(uint16_t address) {
    const unsigned row = address & 0x0FF8;
    if (row == 0x0FD8 || row == 0x0FE8) LatchTileRead(LatchTileContext, address);
}

inline uint8_t PictureUnit::ReadMemory(uint16_t address) const {
    address &= picture_bits::kAddressMask;
    if (address < picture_bits::kNameTableBase) {
        return PatternPages[address >> 10][address & 0x3FF];
    }
    if (address < picture_bits::kPaletteBase) {
        return NameTablePages[(address >> 10) & 3][address & 0x3FF];
    }
    return State.Palette[picture_pipeline::PaletteIndex(address)];
}

template <bool MaySubstitute>
inline void PictureUnit::FetchName(uint64_t dot) {
    const uint16_t address = picture_bits::kNameTableBase | (State.V & 0x0FFF);
    SetBus(address, dot);
    State.NameLatch = NameTablePages[(address >> 10) & 3][address & 0x3FF];
    if (MaySubstitute && substitute_ != nullptr) [[unlikely]]
        SubstituteName(dot);
}

template <bool MaySubstitute>
inline void PictureUnit::FetchAttribute(uint64_t dot) {
    const uint16_t v = State.V;
    const uint16_t address = static_cast<uint16_t>(picture_bits::kAttributeBase | (v & 0x0C00) |
                                                   ((v >> 4) & 0x38) | ((v >> 2) & 0x07));
    SetBus(address, dot);
    const uint8_t byte = NameTablePages[(address >> 10) & 3][address & 0x3FF];
    // Each attribute byte covers 4x4 tiles; coarse Y bit 1 and coarse X bit 1 pick the quadrant.
    const int shift = ((v >> 4) & 4) | (v & 2);
    State.AttributeLatch = static_cast<uint8_t>((byte >> shift) & 3);
    if (MaySubstitute && substitute_ != nullptr) [[unlikely]]
        SubstituteAttribute(dot);
}

template <bool MaySubstitute>
inline void PictureUnit::FetchPatternLow(uint64_t dot) {
    const uint16_t address =
        static_cast<uint16_t>(((State.Control & picture_bits::kControlBackgroundTable) << 8) |
                              (State.NameLatch << 4) | ((State.V >> 12) & 7));
    SetBus(address, dot);
    State.PatternLowLatch = MaySubstitute && substitute_ != nullptr
                                ? SubstitutePattern(dot, 0)
                                : backgroundPages_[address >> 10][address & 0x3FF];
}

// The fetch alone; the whole-line path checks for a latch watcher once a line.
template <bool MaySubstitute>
inline uint16_t PictureUnit::FetchPatternHighOnly(uint64_t dot) {
    const uint16_t address =
        static_cast<uint16_t>(((State.Control & picture_bits::kControlBackgroundTable) << 8) |
                              (State.NameLatch << 4) | 8 | ((State.V >> 12) & 7));
    SetBus(address, dot);
    State.PatternHighLatch = MaySubstitute && substitute_ != nullptr
                                 ? SubstitutePattern(dot, 8)
                                 : backgroundPages_[address >> 10][address & 0x3FF];
    return address;
}

template <bool MaySubstitute>
inline void PictureUnit::FetchPatternHigh(uint64_t dot) {
    const uint16_t address = FetchPatternHighOnly<MaySubstitute>(dot);
    if (LatchTileRead != nullptr) [[unlikely]]
        WatchLatchTile(address);
}

inline void PictureUnit::ReloadShifters() {
    State.PatternShiftLow =
        static_cast<uint16_t>((State.PatternShiftLow & 0xFF00) | State.PatternLowLatch);
    State.PatternShiftHigh =
        static_cast<uint16_t>((State.PatternShiftHigh & 0xFF00) | State.PatternHighLatch);
    State.AttributeShiftLow = static_cast<uint16_t>((State.AttributeShiftLow & 0xFF00) |
                                                    ((State.AttributeLatch & 1) ? 0xFF : 0));
    State.AttributeShiftHigh = static_cast<uint16_t>((State.AttributeShiftHigh & 0xFF00) |
                                                     ((State.AttributeLatch & 2) ? 0xFF : 0));
}

// The pattern shifters take in 1s at their serial inputs, the attribute shifters their latch
// (bit 0, where a reload puts it). A reload every 8 dots covers what came in before it reaches
// the output, so it shows only where shifts go on without reloads: rendering switched off over
// a reload dot and back on.
inline void PictureUnit::ShiftBackground(int count) {
    const auto fill = static_cast<uint16_t>((1u << count) - 1);
    const auto shift = [&](uint16_t bits, uint16_t in) {
        return static_cast<uint16_t>(bits << count | in);
    };
    State.PatternShiftLow = shift(State.PatternShiftLow, fill);
    State.PatternShiftHigh = shift(State.PatternShiftHigh, fill);
    State.AttributeShiftLow =
        shift(State.AttributeShiftLow, (State.AttributeShiftLow & 1) ? fill : 0);
    State.AttributeShiftHigh =
        shift(State.AttributeShiftHigh, (State.AttributeShiftHigh & 1) ? fill : 0);
}

inline void PictureUnit::IncrementCoarseX() {
    if ((State.V & picture_bits::kCoarseX) == picture_bits::kCoarseX) {
        State.V =
            static_cast<uint16_t>((State.V & ~picture_bits::kCoarseX) ^ picture_bits::kNameTableX);
    } else {
        ++State.V;
    }
}

inline void PictureUnit::IncrementY() {
    uint16_t v = State.V;
    if ((v & picture_bits::kFineY) != picture_bits::kFineY) {
        v = static_cast<uint16_t>(v + 0x1000);
    } else {
        v &= static_cast<uint16_t>(~picture_bits::kFineY);
        int coarseY = (v & picture_bits::kCoarseY) >> 5;
        if (coarseY == 29) {
            // Row 29 is the last of a name table: wrap into the one below.
            coarseY = 0;
            v ^= picture_bits::kNameTableY;
        } else if (coarseY == 31) {
            // Rows 30-31 (attribute bytes used as tiles) wrap without switching name tables.
            coarseY = 0;
        } else {
            ++coarseY;
        }
        v = static_cast<uint16_t>((v & ~picture_bits::kCoarseY) | (coarseY << 5));
    }
    State.V = v;
}

inline uint16_t PictureUnit::SpritePatternAddress(int slot) const {
    const uint8_t* sprite = &State.SecondaryOam[slot * 4];
    const uint8_t attributes = sprite[2];
    const uint8_t tile = sprite[1];
    // The row comes from the line and Y as the evaluation compared them; unused slots ($FF) fetch
    // tile $FF all the same, as the hardware does.
    int row = (State.Line - sprite[0]) & 0xFF;
    if (State.Control & picture_bits::kControlTallSprites) {
        row &= 15;
        if (attributes & picture_bits::kAttributeFlipY) row = 15 - row;
        const int table = (tile & 1) << 12;
        const int number = (tile & 0xFE) + (row >> 3);
        return static_cast<uint16_t>(table | number << 4 | (row & 7));
    }
    row &= 7;
    if (attributes & picture_bits::kAttributeFlipY) row = 7 - row;
    const int table = (State.Control & picture_bits::kControlSpriteTable) ? 0x1000 : 0;
    return static_cast<uint16_t>(table | tile << 4 | row);
}

// Puts one fetched sprite into the line's sprite output; earlier slots keep their opaque pixels.
inline void PictureUnit::LoadSpriteUnit(int slot) {
    const uint8_t* sprite = &State.SecondaryOam[slot * 4];
    const uint8_t attributes = sprite[2];
    const int x = sprite[3];
    uint8_t low = State.SpritePatternLow;
    uint8_t high = State.SpritePatternHigh;
    if (attributes & picture_bits::kAttributeFlipX) {
        low = picture_pipeline::ReverseBits(low);
        high = picture_pipeline::ReverseBits(high);
    }
    if ((low | high) == 0) return;
    const uint8_t base =
        static_cast<uint8_t>(0x10 | (attributes & picture_bits::kAttributePalette) << 2 |
                             ((attributes & picture_bits::kAttributeBehind) ? kSpriteBehind : 0) |
                             ((slot == 0 && State.SpriteZeroNext) ? kSpriteZero : 0));
    const int count = x <= 248 ? 8 : 256 - x;
    for (int i = 0; i < count; ++i) {
        const int bit = 7 - i;
        const int pixel = ((low >> bit) & 1) | (((high >> bit) & 1) << 1);
        uint8_t& out = State.SpriteLine[x + i];
        if (pixel != 0 && out == 0) out = static_cast<uint8_t>(base | pixel);
    }
}

// One dot of the sprite fetches (257-320): two garbage name table fetches and the two pattern
// bytes per slot, OAMADDR held at 0, the OAM bus showing the slot's bytes.
inline void PictureUnit::SpriteFetchDot(int dot, bool loadUnits) {
    const int slot = (dot - 257) >> 3;
    const int phase = (dot - 257) & 7;
    State.OamAddress = 0;
    State.OamLatch = State.SecondaryOam[slot * 4 + (phase < 3 ? phase : 3)];
    const uint64_t at = State.Dots;
    switch (phase) {
        case 0:
            if (slot == 0) std::memset(State.SpriteLine, 0, sizeof State.SpriteLine);
            SetBus(picture_bits::kNameTableBase | (State.V & 0x0FFF), at);
            break;
        case 2: SetBus(picture_bits::kNameTableBase | (State.V & 0x0FFF), at); break;
        case 4: {
            const uint16_t address = SpritePatternAddress(slot);
            SetBus(address, at);
            State.SpritePatternLow = spritePages_[address >> 10][address & 0x3FF];
            break;
        }
        case 6: {
            const uint16_t address = static_cast<uint16_t>(SpritePatternAddress(slot) | 8);
            SetBus(address, at);
            State.SpritePatternHigh = spritePages_[address >> 10][address & 0x3FF];
            if (LatchTileRead != nullptr) [[unlikely]]
                WatchLatchTile(address);
            if (loadUnits && slot < State.EvalFound) LoadSpriteUnit(slot);
            break;
        }
        default: break;
    }
}

// The pixel at x from the shifters and the sprite output, as the mask stands now.
inline void PictureUnit::OutputPixel(int x) {
    using namespace picture_bits;
    const uint8_t mask = State.Mask;
    int colour = 0;
    if ((mask & kMaskBackground) && (x >= 8 || (mask & kMaskBackgroundLeft))) {
        const int bit = 15 - State.FineX;
        const int pixel =
            ((State.PatternShiftLow >> bit) & 1) | (((State.PatternShiftHigh >> bit) & 1) << 1);
        if (pixel != 0) {
            colour = pixel | (((State.AttributeShiftLow >> bit) & 1) << 2) |
                     (((State.AttributeShiftHigh >> bit) & 1) << 3);
        }
    }
    if ((mask & kMaskSprites) && (x >= 8 || (mask & kMaskSpritesLeft))) {
        const uint8_t sprite = State.SpriteLine[x];
        if (sprite != 0) {
            // Sprite 0 hit: both opaque (so both shown here), never at x=255.
            if ((sprite & kSpriteZero) && colour != 0 && x != 255) {
                State.Status |= kStatusSpriteZeroHit;
            }
            if (colour == 0 || !(sprite & kSpriteBehind)) colour = sprite & kSpriteColour;
        }
    }
    if (Picture) {
        const uint8_t value = State.Palette[(colour & 3) ? colour : 0];
        Picture[State.Line][x] = static_cast<uint8_t>(value | State.CurrentSlot << 6);
    }
}

// Sprite evaluation, dots 1-256 of a visible line: secondary OAM cleared to $FF (1-64), then OAM
// read on odd dots and the byte written to secondary OAM on even dots (65-256).
inline void PictureUnit::EvaluateStep(int dot) {
    using namespace picture_bits;
    if (dot <= 64) {
        State.OamLatch = 0xFF;
        if ((dot & 1) == 0) State.SecondaryOam[(dot >> 1) - 1] = 0xFF;
        return;
    }
    if (dot == 65) {
        State.EvalIndex = 0;
        State.EvalCopy = 0;
        State.EvalFound = 0;
        State.EvalPhase = kEvalScan;
        State.SpriteZeroNext = false;
    }
    if (dot & 1) {
        State.OamLatch = Oam[State.OamAddress];
        return;
    }
    const uint8_t value = State.OamLatch;
    const int height = (State.Control & kControlTallSprites) ? 16 : 8;
    const int row = State.Line - value;
    const bool inRange = row >= 0 && row < height;
    const unsigned address = State.OamAddress;
    switch (State.EvalPhase) {
        case kEvalScan:
            State.SecondaryOam[State.EvalIndex] = value;
            if (State.EvalCopy > 0) {
                ++State.EvalIndex;
                --State.EvalCopy;
                State.OamAddress = static_cast<uint8_t>(address + 1);
                if (State.EvalCopy == 0) {
                    ++State.EvalFound;
                    if (address + 1 > 0xFF) {
                        State.EvalPhase = kEvalDone;
                    } else if (State.EvalFound == 8) {
                        State.EvalPhase = kEvalOverflow;
                    }
                }
            } else if (inRange) {
                if (dot == 66) State.SpriteZeroNext = true;
                ++State.EvalIndex;
                State.EvalCopy = 3;
                State.OamAddress = static_cast<uint8_t>(address + 1);
            } else {
                State.OamAddress = static_cast<uint8_t>(address + 4);
                if (address >= 0xFC) State.EvalPhase = kEvalDone;
            }
            break;
        case kEvalOverflow:
            if (State.EvalCopy > 0) {
                --State.EvalCopy;
                State.OamAddress = static_cast<uint8_t>(address + 1);
                if (State.EvalCopy == 0 || address + 1 > 0xFF) {
                    State.EvalCopy = 0;
                    State.EvalPhase = kEvalDone;
                }
            } else if (inRange) {
                State.Status |= kStatusOverflow;
                State.EvalCopy = 3;
                State.OamAddress = static_cast<uint8_t>(address + 1);
            } else {
                // The hardware bug: the sprite index and the byte index both step, so later
                // sprites are tested by their tile, attribute or X byte.
                State.OamAddress =
                    static_cast<uint8_t>(((address + 4) & 0xFC) | ((address + 1) & 3));
                if (address >= 0xFC) State.EvalPhase = kEvalDone;
            }
            break;
        default: State.OamAddress = static_cast<uint8_t>(address + 4); break;
    }
}
