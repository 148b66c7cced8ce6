// The console's colours: the 64 colour indexes under the 8 emphasis settings, decoded from the
// composite signal that the picture unit generates, as a TV shows them.
#pragma once

#include <array>
#include <cstdint>

// 0x00RRGGBB for each (emphasis << 6 | colour index): emphasis 0-7 is $2001 bits 5-7 as bits 0-2
// (red, green, blue), the colour index 0-63 is a palette memory byte.
using NtscColors = std::array<uint32_t, 512>;

// Decoded on the first call; every call returns the same table.
const NtscColors& ConsoleColors();
