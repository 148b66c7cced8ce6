#include "sound/mmcx.h"

#include "machine/host.h"

namespace {

int32_t ToneRate = 0;                // 0 while stopped or starting; 1 once the output is set up
MidiHandle ToneMidiOut = 0;          // the generator's own output; 0 when none
MidiService* ToneService = nullptr;  // the service ToneMidiOut was opened on

constexpr int32_t kMaxMidiRate = 8192;
constexpr uint8_t kToneProgram = 0x50;  // program 80

int32_t MidiStart(MidiService& midi) {
    ToneRate = 0;
    // The open's result is not examined: a failed open leaves the handle 0 and then nothing
    // below reaches any device.
    MidiHandle handle = 0;
    if (!midi.Open(handle)) handle = 0;
    ToneMidiOut = handle;
    ToneService = handle != 0 ? &midi : nullptr;
    ToneRate = 1;
    if (ToneMidiOut != 0) {
        midi.Reset(ToneMidiOut);
        for (uint32_t channel = 0; channel < 4; ++channel) {
            midi.ShortMsg(ToneMidiOut, (kToneProgram << 8) | (0xC0 + channel));
        }
    }
    return 1;
}

}  // namespace

int32_t ToneStart(MidiService& midi, void*, int32_t rate, int32_t) {
    // The output opened here lives on `midi` until the next start: hear of the service's end.
    MidiService::ListenForRetirement(&ToneDetach);
    ToneStop();
    ToneRate = 0;
    // Higher rates belonged to a wave-output mode that nothing here uses.
    if (rate <= kMaxMidiRate) return MidiStart(midi);
    return ToneRate;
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
