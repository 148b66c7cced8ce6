#include "platform/wav_writer.h"

#include <stdexcept>
#include <vector>

#include "platform/byte_file.h"

namespace {
constexpr uint32_t kHeaderSize = 44;  // RIFF header, "fmt " chunk of 16 bytes, "data" header
constexpr uint16_t kChannels = 1;
constexpr uint16_t kBitsPerSample = 16;
constexpr uint16_t kBlockAlign = kChannels * kBitsPerSample / 8;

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

    WriteByteFile(path, data, "WAV");
}
