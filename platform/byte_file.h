// The pieces the bitmap and WAV writers share: little-endian fields appended to a byte buffer,
// and the buffer written as a whole file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

inline void Put16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

inline void Put32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// Writes `data` as the file at `path`; a file that could not be written whole is removed, so
// no truncated file is left under the requested name. Throws std::runtime_error naming the file
// as "the `kind` file".
void WriteByteFile(const std::filesystem::path& path, const std::vector<uint8_t>& data,
                   std::string_view kind);
// The same for a file of `head` followed by `body`, written from where they are (no copy of a
// large body).
void WriteByteFile(const std::filesystem::path& path, std::span<const uint8_t> head,
                   std::span<const uint8_t> body, std::string_view kind);
