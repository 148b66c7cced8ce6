#include "platform/midi_file.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "platform/midi_shared_service.h"

namespace {

void PutVariableLength(std::vector<uint8_t>& out, uint64_t value) {
    // The format's limit is 28 bits of ticks between two events (about 51 days of frames).
    value = std::min<uint64_t>(value, 0x0FFFFFFF);
    uint8_t groups[4];
    int count = 0;
    do {
        groups[count++] = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (count > 1) out.push_back(static_cast<uint8_t>(groups[--count] | 0x80));
    out.push_back(groups[0]);
}

void PutBigEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>((value >> shift) & 0xFF));
    }
}

}  // namespace

MidiFileWriter::MidiFileWriter() {
    // Tempo meta event at time 0.
    events_ = {0x00, 0xFF, 0x51, 0x03};
    PutBigEndian(events_, kMidiFileTempo, 3);
}

void MidiFileWriter::Add(uint64_t frame, uint32_t message) {
    if (frame < lastFrame_) frame = lastFrame_;
    PutVariableLength(events_, frame - lastFrame_);
    lastFrame_ = frame;
    const auto status = static_cast<uint8_t>(message & 0xFF);
    events_.push_back(status);
    events_.push_back(static_cast<uint8_t>((message >> 8) & 0x7F));
    if (DataByteCount(status) == 2) events_.push_back(static_cast<uint8_t>((message >> 16) & 0x7F));
}

std::vector<uint8_t> MidiFileWriter::Bytes(uint64_t endFrame) const {
    std::vector<uint8_t> track = events_;
    PutVariableLength(track, endFrame > lastFrame_ ? endFrame - lastFrame_ : 0);
    track.insert(track.end(), {0xFF, 0x2F, 0x00});

    std::vector<uint8_t> file = {'M', 'T', 'h', 'd'};
    PutBigEndian(file, 6, 4);
    PutBigEndian(file, 0, 2);  // type 0: one track
    PutBigEndian(file, 1, 2);
    PutBigEndian(file, kMidiFileTicksPerQuarter, 2);
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    PutBigEndian(file, static_cast<uint32_t>(track.size()), 4);
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

void MidiFileWriter::Write(const std::filesystem::path& file, uint64_t endFrame) const {
    const std::vector<uint8_t> bytes = Bytes(endFrame);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (out)
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    if (out) out.close();
    if (!out) throw std::runtime_error("Cannot write the MIDI file \"" + file.string() + "\".");
}
