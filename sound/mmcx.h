// The tone generator: prepares the synthesiser at each cartridge start. One per process; its
// state is module-level.
#pragma once

#include <cstdint>

class MidiService;

// Stops any previous output, then (rate 8192 or less) opens a MIDI output of its own on `midi`,
// resets it and gives MIDI channels 0-3 program 80. Returns 1 then; a higher rate selects no
// mode and returns 0. `module` and `buffers` are not consulted. The output stays open, on
// `midi`, until the next ToneStart.
int32_t ToneStart(MidiService& midi, void* module, int32_t rate, int32_t buffers);
// Resets and closes the output the generator holds, if any.
void ToneStop();
// `midi` is going away: if the generator's output lives on it, stop the generator now, so that
// a later ToneStart never reaches a destroyed service. Every service calls it through
// MidiService::Retire in its destructor once a ToneStart has run.
void ToneDetach(const MidiService& midi);
