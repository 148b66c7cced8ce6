#include "sound/synth_sound.h"

#include "machine/machine.h"
#include "sound/sound_ports.h"

void SynthSound::PeriodWrite(Machine& machine, int channel) {
    SoundPeriodWrite(machine, channel);
}

void SynthSound::EnableWrite(Machine& machine, uint8_t value) {
    SoundEnableWrite(machine, value);
}

void SynthSound::RegisterWrite(Machine& machine, uint16_t address, uint8_t value) {
    synth_.Write(address, value, machine.SoundFrameCycle());
}

void SynthSound::SampleLevel(Machine&, uint8_t level, uint32_t frameCycle) {
    synth_.SampleLevel(level, frameCycle);
}
