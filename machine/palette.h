// The console's fixed 64-colour palette and the frame picture's 256-entry colour table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// 0x00RRGGBB.
extern const std::array<uint32_t, 64> MasterPalette;

// Fills all 256 entries: 0-63 are MasterPalette, and 64-255 repeat it (entry n holds colour
// n AND 63), so a palette byte above $3F written by a program still shows a sensible colour.
void SetupColorTable(std::array<uint32_t, 256>& table);
