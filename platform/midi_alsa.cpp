#include "platform/midi_alsa.h"

#include <rtmidi/RtMidi.h>

#include <cstdio>

#include "platform/midi_alsa_quiet.h"

AlsaSequencerDevice::AlsaSequencerDevice() = default;
AlsaSequencerDevice::~AlsaSequencerDevice() = default;

bool AlsaSequencerDevice::Start() {
    QuietAlsa quiet;
    try {
        auto out = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, "Zorbel");
        out->openVirtualPort("Zorbel MIDI out");
        out_ = std::move(out);
        return true;
    } catch (const RtMidiError&) {
        std::fputs("Zorbel: no ALSA sequencer; the music is silent.\n", stderr);
        return false;
    }
}

void AlsaSequencerDevice::Send(uint32_t message) {
    if (!out_) return;
    const unsigned char bytes[3] = {static_cast<unsigned char>(message & 0xFF),
                                    static_cast<unsigned char>((message >> 8) & 0xFF),
                                    static_cast<unsigned char>((message >> 16) & 0xFF)};
    try {
        out_->sendMessage(bytes, 1 + static_cast<size_t>(DataByteCount(bytes[0])));
    } catch (const RtMidiError&) {
        // Like the system service's result, a failed send is not examined.
    }
}

void AlsaSequencerDevice::Silence() {
    for (uint32_t channel = 0; channel < 16; ++channel) {
        Send(0xB0 | channel | (64u << 8));   // sustain pedal up
        Send(0xB0 | channel | (123u << 8));  // all notes off
    }
}
