// Writes 16-bit mono PCM samples as a WAV file (the chip synthesiser's output).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

// Throws std::runtime_error when the file cannot be written; a partly written file is removed.
void WriteWav(const std::filesystem::path& path, std::span<const int16_t> samples,
              uint32_t sampleRate);
