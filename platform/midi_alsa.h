// An ALSA sequencer output port (through RtMidi) for routing the music to another synthesiser.
#pragma once

#include <memory>

#include "platform/midi_shared_service.h"

class RtMidiOut;

// Opens a port named "Zorbel MIDI out" on the sequencer client "Zorbel"; connect it to a
// synthesiser with aconnect or a patchbay. Fails to start when there is no ALSA sequencer.
class AlsaSequencerDevice : public MidiDevice {
public:
    AlsaSequencerDevice();
    ~AlsaSequencerDevice() override;
    bool Start() override;
    void Send(uint32_t message) override;
    void Silence() override;

private:
    std::unique_ptr<RtMidiOut> out_;
};
