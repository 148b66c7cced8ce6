// A Standard MIDI File of type 0 whose time base is the emulated frame.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "machine/frame_rate.h"

// One tick of the file is one frame.
inline constexpr uint16_t kMidiFileTicksPerQuarter = 100;
// Microseconds per quarter note so that 100 ticks last 100 frames (rounded: 1663927).
inline constexpr uint32_t kMidiFileTempo =
    static_cast<uint32_t>(kMidiFileTicksPerQuarter * 1'000'000.0 / kConsoleFramesPerSecond + 0.5);

class MidiFileWriter {
public:
    MidiFileWriter();
    // A valid channel message sent during `frame` (frames never go back).
    void Add(uint64_t frame, uint32_t message);
    // The whole file, its track ending at `endFrame`.
    std::vector<uint8_t> Bytes(uint64_t endFrame) const;
    // Throws std::runtime_error when the file cannot be written.
    void Write(const std::filesystem::path& file, uint64_t endFrame) const;

private:
    std::vector<uint8_t> events_;  // track events after the tempo, without end of track
    uint64_t lastFrame_ = 0;
};
