#include "sound/sound_ports.h"

#include "machine/machine.h"

// TODO(sound): period action, SoundNote, enable action.
void SoundPeriodWrite(Machine&, int) {}
void SoundEnableWrite(Machine&, uint8_t) {}
