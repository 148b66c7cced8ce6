// Saves the frame picture in the format its file name asks for: PNG for ".png" (any case),
// otherwise the 8-bit Windows bitmap the snapshot command has always written.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>

// Throws std::runtime_error naming the file when it cannot be written.
void WriteSnapshot(const std::filesystem::path& path, const uint8_t (&picture)[240][256],
                   const std::array<uint32_t, 256>& colorTable);
