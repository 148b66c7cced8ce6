// Writes the 256 x 240 frame picture as an 8-bit palette PNG (libpng, default compression)
// with the machine's 256-entry colour table as its palette.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

// The whole PNG file for a `width` x `height` picture of colour indices, row by row from the
// top. colorTable entries are 0x00RRGGBB. Throws std::invalid_argument when the pixel count
// does not match the size, std::runtime_error when the encoder fails.
std::vector<uint8_t> EncodePng(int width, int height, std::span<const uint8_t> pixels,
                               const std::array<uint32_t, 256>& colorTable);

// Writes a temporary file beside `path` and renames it over `path`, so a failed write leaves
// neither a truncated picture nor a damaged older one. Throws std::runtime_error naming the file
// and the reason.
void WritePng(const std::filesystem::path& path, const uint8_t (&picture)[240][256],
              const std::array<uint32_t, 256>& colorTable);
