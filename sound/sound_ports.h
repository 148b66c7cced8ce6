// Sound-register writes turned into MIDI notes and the status-bar diagnostic.
#pragma once

#include <cstdint>

class Machine;

// Called by the port dispatcher after it stored a write to $4002/3, $4006/7, $400A/B, $400E/F.
void SoundPeriodWrite(Machine& machine, int channel);
// Called by the port dispatcher for a $4015 write, before it stores the value.
void SoundEnableWrite(Machine& machine, uint8_t value);
