// Writes the 256 x 240 frame picture as an 8-bit indexed PNG with its colour table. The image
// data is stored uncompressed (deflate stored blocks): small enough for snapshots, and no
// compression library needed.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

// The whole PNG file for a `width` x `height` picture of colour indices, row by row from the
// top. colorTable entries are 0x00RRGGBB.
std::vector<uint8_t> EncodePng(int width, int height, std::span<const uint8_t> pixels,
                               const std::array<uint32_t, 256>& colorTable);

// Throws std::runtime_error when the file cannot be written.
void WritePng(const std::filesystem::path& path, const uint8_t (&picture)[240][256],
              const std::array<uint32_t, 256>& colorTable);

uint32_t Crc32(std::span<const uint8_t> data, uint32_t crc = 0);
uint32_t Adler32(std::span<const uint8_t> data);
