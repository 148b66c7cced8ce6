// Sound-register writes turned into MIDI notes and the status-bar diagnostic.
// The machine makes no sound itself: each period write becomes a program change and a note-on
// on the machine's MIDI output, and a one-line text for the status bar.
#pragma once

#include <cstdint>

#include "machine/sound_sink.h"

class Machine;

// The MIDI translation as the machine's sound sink: period writes become notes, $4015 writes
// update the shown lengths. One for the whole program; it keeps no state of its own.
SoundSink& MidiSound();

// Called by the port dispatcher after it stored a write to $4002/3, $4006/7, $400A/B, $400E/F
// (channel 0-3).
void SoundPeriodWrite(Machine& machine, int channel);
// Called by the port dispatcher for a $4015 write, before it stores the value.
void SoundEnableWrite(Machine& machine, uint8_t value);
// Builds the status text and sends program 73 on MIDI channel 0, then the note-on on MIDI
// channel `channel`. The note byte is sent as computed, even above 127.
void SoundNote(Machine& machine, uint16_t channel, uint16_t frequency, uint8_t velocity);
// Sends All Notes Off on MIDI channels 0-3 when the output is open: the notes that sound belong
// to a run the machine has left (a loaded state).
void SoundAllNotesOff(Machine& machine);
