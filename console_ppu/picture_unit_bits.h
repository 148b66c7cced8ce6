// The picture unit's register bits and frame geometry, named once.
#pragma once

#include <cstdint>

namespace picture_bits {

// $2000, the control register.
inline constexpr uint8_t kControlNameTable = 0x03;        // base name table (t bits 10-11)
inline constexpr uint8_t kControlIncrement32 = 0x04;      // $2007 steps v by 32 instead of 1
inline constexpr uint8_t kControlSpriteTable = 0x08;      // 8x8 sprites' patterns at $1000
inline constexpr uint8_t kControlBackgroundTable = 0x10;  // background patterns at $1000
inline constexpr uint8_t kControlTallSprites = 0x20;      // 8x16 sprites
inline constexpr uint8_t kControlNmi = 0x80;              // NMI at the start of vertical blank

// $2001, the mask register.
inline constexpr uint8_t kMaskGreyscale = 0x01;    // colours keep their brightness bits only
inline constexpr uint8_t kGreyscaleColour = 0x30;  // what greyscale leaves of a colour index
inline constexpr uint8_t kColourIndex = 0x3F;
inline constexpr uint8_t kMaskBackgroundLeft = 0x02;  // background shown in the left 8 pixels
inline constexpr uint8_t kMaskSpritesLeft = 0x04;     // sprites shown in the left 8 pixels
inline constexpr uint8_t kMaskBackground = 0x08;
inline constexpr uint8_t kMaskSprites = 0x10;
inline constexpr uint8_t kMaskRendering = kMaskBackground | kMaskSprites;
inline constexpr int kMaskEmphasisShift = 5;  // bits 5-7: red, green, blue emphasis

// The output stage: the colour of a pixel leaves the chip three dots after the pixel is composed
// (the first pixel of a line, composed at dot 1, comes out at dot 4). Greyscale and emphasis act
// there, so a $2001 write changes them for the pixels already composed but not yet out.
inline constexpr int kOutputDelay = 3;
// A picture slot's key (PictureUnitState::EmphasisOfSlot): the emphasis bits in bits 0-2 and
// greyscale in bit 3, the two $2001 settings the output stage applies.
inline constexpr uint8_t kSlotEmphasis = 0x07;
inline constexpr uint8_t kSlotGreyscale = 0x08;
inline constexpr uint8_t SlotKey(uint8_t mask) {
    return static_cast<uint8_t>(mask >> kMaskEmphasisShift | (mask & kMaskGreyscale) << 3);
}

// $2002, the status register.
inline constexpr uint8_t kStatusOverflow = 0x20;
inline constexpr uint8_t kStatusSpriteZeroHit = 0x40;
inline constexpr uint8_t kStatusVblank = 0x80;
inline constexpr uint8_t kStatusFlags = 0xE0;  // the bits $2002 drives; the rest is open bus

// Sprite attribute byte (OAM byte 2).
inline constexpr uint8_t kAttributePalette = 0x03;
inline constexpr uint8_t kAttributeBehind = 0x20;
inline constexpr uint8_t kAttributeFlipX = 0x40;
inline constexpr uint8_t kAttributeFlipY = 0x80;
inline constexpr uint8_t kAttributeStored = 0xE3;  // bits 2-4 have no memory cells and read as 0
// Sprite memory is 32 rows, each 8 bytes of OAM (two sprites) and one byte of secondary OAM; the
// chip reads and writes a whole row at a time (see picture_unit_oam.cpp).
inline constexpr uint8_t kOamRowBytes = 8;
inline constexpr uint8_t kOamRowMask = 0xF8;
inline constexpr int kOamRowShift = 3;
inline constexpr int kOamRows = 32;

// Loopy v/t layout: yyy NN YYYYY XXXXX.
inline constexpr uint16_t kCoarseX = 0x001F;
inline constexpr uint16_t kCoarseY = 0x03E0;
inline constexpr uint16_t kNameTableX = 0x0400;
inline constexpr uint16_t kNameTableY = 0x0800;
inline constexpr uint16_t kFineY = 0x7000;
inline constexpr uint16_t kHorizontalBits = kCoarseX | kNameTableX;
inline constexpr uint16_t kVerticalBits = kCoarseY | kNameTableY | kFineY;

// Picture memory.
inline constexpr uint16_t kAddressMask = 0x3FFF;
inline constexpr uint16_t kNameTableBase = 0x2000;
inline constexpr uint16_t kAttributeBase = 0x23C0;
inline constexpr uint16_t kPaletteBase = 0x3F00;
inline constexpr uint16_t kA12 = 0x1000;
inline constexpr uint16_t kA13 = 0x2000;

// A board's vertical split control (BackgroundSource::SplitControl): on, the split region on the
// right of the tile number instead of its left, the tile number.
inline constexpr uint8_t kSplitOn = 0x80;
inline constexpr uint8_t kSplitRight = 0x40;
inline constexpr uint8_t kSplitTile = 0x1F;

// Frame geometry shared by every region; the lines after the picture differ (PictureTiming).
inline constexpr int kDotsPerLine = 341;
inline constexpr int kVisibleLines = 240;
inline constexpr int kPictureWidth = 256;

}  // namespace picture_bits
