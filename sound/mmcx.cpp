#include "sound/mmcx.h"

#include "machine/host.h"

namespace {

int32_t ToneRate = 0;                // 0 while stopped; 1 once the output is set up
MidiHandle ToneMidiOut = 0;          // the generator's own output; 0 when none
MidiService* ToneService = nullptr;  // the service ToneMidiOut was opened on

constexpr int32_t kMaxMidiRate = 8192;
constexpr uint8_t kToneProgram = 0x50;  // program 80

// A failed open is not an error: the handle stays 0, nothing below reaches a device, and the
// generator still counts as started.
int32_t MidiStart(MidiService& midi) {
    MidiHandle handle = 0;
    if (!midi.Open(handle)) handle = 0;
    ToneMidiOut = handle;
    ToneService = handle != 0 ? &midi : nullptr;
    if (ToneMidiOut != 0) {
        midi.Reset(ToneMidiOut);
        for (uint32_t channel = 0; channel < 4; ++channel) {
            midi.ShortMsg(ToneMidiOut, (kToneProgram << 8) | (0xC0 + channel));
        }
    }
    ToneRate = 1;
    return ToneRate;
}

}  // namespace

int32_t ToneStart(MidiService& midi, void*, int32_t rate, int32_t) {
    // The output opened here lives on `midi` until the next start: hear of the service's end.
    MidiService::ListenForRetirement(&ToneDetach);
    ToneStop();  // leaves the rate 0
    // A higher rate would ask for wave output, which the generator does not offer.
    if (rate > kMaxMidiRate) return ToneRate;
    return MidiStart(midi);
}

void ToneStop() {
    ToneRate = 0;
    if (ToneMidiOut != 0 && ToneService != nullptr) {
        ToneService->Reset(ToneMidiOut);
        ToneService->Close(ToneMidiOut);
    }
    ToneMidiOut = 0;
    ToneService = nullptr;
}

void ToneDetach(const MidiService& midi) {
    if (ToneService == &midi) ToneStop();
}
