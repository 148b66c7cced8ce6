#include "sound/sound_ports.h"

#include <charconv>
#include <string_view>

#include "machine/machine.h"

namespace {

// 111860 is the processor clock divided by 16: a square channel's tone in hertz.
constexpr uint32_t kPeriodClock = 111860;
// Frequency numbers are those of an FM synthesis chip clocked at 49716 Hz.
constexpr uint32_t kFmClock = 49716;
constexpr uint8_t kNoteProgram = 0x49;  // program 73

uint32_t OctaveBlock(uint32_t frequency) {
    uint32_t block = 8;
    // Each bound is twice the next: 6208, 3104, ..., 97.
    for (uint32_t bound = 6208; block > 1 && frequency <= bound; bound /= 2) --block;
    return block;
}

// Appends to a fixed buffer: the text is built on every period write, so no allocation.
class TextBuilder {
public:
    void Add(std::string_view text) {
        for (char c : text) {
            if (length_ < sizeof(buffer_)) buffer_[length_++] = c;
        }
    }
    void Add(int64_t number) {
        char digits[24];
        auto result = std::to_chars(digits, digits + sizeof(digits), number);
        Add(std::string_view(digits, static_cast<size_t>(result.ptr - digits)));
    }
    std::string_view Text() const { return {buffer_, length_}; }

private:
    char buffer_[128] = {};
    size_t length_ = 0;
};

void SendMessage(Machine& machine) {
    const uint32_t message = machine.MidiMessage[0] | (machine.MidiMessage[1] << 8) |
                             (machine.MidiMessage[2] << 16) |
                             (static_cast<uint32_t>(machine.MidiMessage[3]) << 24);
    machine.host.Midi().ShortMsg(*machine.MidiOut, message);
}

}  // namespace

void SoundNote(Machine& machine, uint16_t channel, uint16_t frequency, uint8_t velocity) {
    const uint32_t block = OctaveBlock(frequency);
    const uint32_t fnum = (static_cast<uint32_t>(frequency) << (20 - block)) / kFmClock;
    const uint8_t note = static_cast<uint8_t>(fnum & 0xFF);

    TextBuilder text;
    text.Add("ch : ");
    text.Add(channel);
    text.Add(" freq : ");
    text.Add(frequency);
    text.Add(" octava : ");
    text.Add(block);
    text.Add(" f : ");
    text.Add(note);
    text.Add(" len : ");
    text.Add(machine.ChannelLength[channel & 3]);
    machine.host.SetStatusText(text.Text());

    // MidiOut is checked too so that a stray open flag can never reach a released handle.
    if (!machine.MidiOpen || !machine.MidiOut) return;

    // The program goes to MIDI channel 0 whichever channel plays the note.
    machine.MidiMessage[0] = 0xC0;
    machine.MidiMessage[1] = kNoteProgram;
    machine.MidiMessage[2] = 0;
    machine.MidiMessage[3] = 0;
    SendMessage(machine);

    machine.MidiMessage[0] = static_cast<uint8_t>(0x90 + channel);
    machine.MidiMessage[1] = note;
    machine.MidiMessage[2] = velocity;
    machine.MidiMessage[3] = 0;
    SendMessage(machine);
}

void SoundPeriodWrite(Machine& machine, int channel) {
    const uint8_t low = machine.IoRegs[4 * channel + 2];
    const uint8_t high = machine.IoRegs[4 * channel + 3];
    const uint32_t period = ((high & 7u) << 8) | low;
    // The frequency is kept to 16 bits: only period 0 exceeds them (111860 becomes 46324).
    const auto frequency = static_cast<uint16_t>(kPeriodClock / (period + 1));
    const int32_t index = high >> 3;
    const uint8_t velocity = index == 0 ? 0 : 64;

    SoundNote(machine, static_cast<uint16_t>(channel), frequency, velocity);

    // After the note: the text shows the figure of the previous write to this channel.
    switch (channel) {
        case 0:
        case 1: machine.ChannelLength[channel] = index * 16 + 8; break;
        case 2: machine.ChannelLength[channel] = index + 2; break;
        default: machine.ChannelLength[channel] = index; break;
    }
}

SoundSink& MidiSound() {
    struct MidiTranslation final : SoundSink {
        void PeriodWrite(Machine& machine, int channel) override {
            SoundPeriodWrite(machine, channel);
        }
        void EnableWrite(Machine& machine, uint8_t value) override {
            SoundEnableWrite(machine, value);
        }
    };
    static MidiTranslation translation;
    return translation;
}

void SoundEnableWrite(Machine& machine, uint8_t value) {
    // Only the shown length figure changes; a switched-off channel keeps sounding on the
    // synthesiser until its next period write with length index 0.
    for (int channel = 0; channel < 4; ++channel) {
        if ((value & (1 << channel)) == 0) machine.ChannelLength[channel] = 0;
    }
}

void SoundAllNotesOff(Machine& machine) {
    if (!machine.MidiOpen || !machine.MidiOut) return;
    for (uint8_t channel = 0; channel < 4; ++channel) {
        machine.MidiMessage[0] = static_cast<uint8_t>(0xB0 + channel);
        machine.MidiMessage[1] = 0x7B;  // All Notes Off
        machine.MidiMessage[2] = 0;
        machine.MidiMessage[3] = 0;
        SendMessage(machine);
    }
}
