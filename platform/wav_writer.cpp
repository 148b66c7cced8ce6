#include "platform/wav_writer.h"

#include <bit>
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
    std::vector<uint8_t> header;
    header.reserve(kHeaderSize);
    PutTag(header, "RIFF");
    Put32(header, static_cast<uint32_t>(kHeaderSize - 8 + dataSize));
    PutTag(header, "WAVE");
    PutTag(header, "fmt ");
    Put32(header, 16);
    Put16(header, 1);  // PCM
    Put16(header, kChannels);
    Put32(header, sampleRate);
    Put32(header, sampleRate * kBlockAlign);  // bytes per second
    Put16(header, kBlockAlign);
    Put16(header, kBitsPerSample);
    PutTag(header, "data");
    Put32(header, static_cast<uint32_t>(dataSize));
    // The samples little-endian: on a little-endian host written from where they are, not
    // copied a byte at a time (a long recording holds millions of samples).
    std::span<const uint8_t> body;
    std::vector<uint8_t> swapped;
    if constexpr (std::endian::native == std::endian::little) {
        body = {reinterpret_cast<const uint8_t*>(samples.data()), static_cast<size_t>(dataSize)};
    } else {
        swapped.reserve(dataSize);
        for (int16_t sample : samples) Put16(swapped, static_cast<uint16_t>(sample));
        body = swapped;
    }
    WriteByteFile(path, header, body, "WAV");
}
