#include "platform/wav_writer.h"

#include <fstream>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace {
constexpr uint32_t kHeaderSize = 44;  // RIFF header, "fmt " chunk of 16 bytes, "data" header
constexpr uint16_t kChannels = 1;
constexpr uint16_t kBitsPerSample = 16;
constexpr uint16_t kBlockAlign = kChannels * kBitsPerSample / 8;

void Put16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void PutTag(std::vector<uint8_t>& out, const char (&tag)[5]) {
    out.insert(out.end(), tag, tag + 4);
}
}  // namespace

void WriteWav(const std::filesystem::path& path, std::span<const int16_t> samples,
              uint32_t sampleRate) {
    const uint64_t dataSize = samples.size() * uint64_t{kBlockAlign};
    if (dataSize > 0xFFFFFFFFu - kHeaderSize) {
        throw std::runtime_error("Too much sound for the WAV file " + path.string());
    }
    std::vector<uint8_t> data;
    data.reserve(kHeaderSize + dataSize);
    PutTag(data, "RIFF");
    Put32(data, static_cast<uint32_t>(kHeaderSize - 8 + dataSize));
    PutTag(data, "WAVE");
    PutTag(data, "fmt ");
    Put32(data, 16);
    Put16(data, 1);  // PCM
    Put16(data, kChannels);
    Put32(data, sampleRate);
    Put32(data, sampleRate * kBlockAlign);  // bytes per second
    Put16(data, kBlockAlign);
    Put16(data, kBitsPerSample);
    PutTag(data, "data");
    Put32(data, static_cast<uint32_t>(dataSize));
    for (int16_t sample : samples) Put16(data, static_cast<uint16_t>(sample));  // little-endian

    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) throw std::runtime_error("Cannot create the WAV file " + path.string());
    file.write(reinterpret_cast<const char*>(data.data()),
               static_cast<std::streamsize>(data.size()));
    file.close();
    if (!file) {
        // Never leave a truncated recording behind under the requested name.
        std::error_code ignored;
        if (std::filesystem::is_regular_file(path, ignored)) std::filesystem::remove(path, ignored);
        throw std::runtime_error("Cannot write the WAV file " + path.string());
    }
}
