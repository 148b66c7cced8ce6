// The bits of the picture unit's control ($2000), mask ($2001) and status ($2002) registers
// that the machine acts on.
#pragma once

#include <cstdint>

// PpuControl
inline constexpr uint8_t kControlNameTable = 0x03;           // name table the picture starts in
inline constexpr uint8_t kControlAddressStep32 = 0x04;       // data port steps by 32, not 1
inline constexpr uint8_t kControlSpritePatterns = 0x08;      // 8x8 sprite patterns at $1000
inline constexpr uint8_t kControlBackgroundPatterns = 0x10;  // background patterns at $1000
inline constexpr uint8_t kControlTallSprites = 0x20;         // sprites are 8x16
inline constexpr uint8_t kControlSprite0Interrupt = 0x40;    // interrupt when sprite 0 is hit
inline constexpr uint8_t kControlVblankInterrupt = 0x80;     // interrupt at vertical blank

// PpuMask
inline constexpr uint8_t kMaskShowBackground = 0x08;
inline constexpr uint8_t kMaskShowSprites = 0x10;

// PpuStatus
inline constexpr uint8_t kStatusWriteProtect = 0x10;  // the data port ignores writes
inline constexpr uint8_t kStatusSprite0 = 0x40;
inline constexpr uint8_t kStatusVblank = 0x80;
