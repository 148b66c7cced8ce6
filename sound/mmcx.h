// The tone generator: prepares the synthesiser at each cartridge start. One per process.
#pragma once

#include <cstdint>

class MidiService;

// Stops any previous output, opens a MIDI output of its own on `midi`, resets it and gives
// MIDI channels 0-3 program 80. Returns 1.
int32_t ToneStart(MidiService& midi, void* module, int32_t rate, int32_t buffers);
// Resets and closes the output the generator holds, if any.
void ToneStop();
