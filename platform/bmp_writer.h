// Writes the 256 x 240 frame picture as an 8-bit Windows bitmap with its colour table.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>

// Throws std::runtime_error when the file cannot be written.
void WriteBmp(const std::filesystem::path& path, const uint8_t (&picture)[240][256],
              const std::array<uint32_t, 256>& colorTable);
