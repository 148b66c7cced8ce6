#include "machine/machine.h"

// Memories, scroll latches, bands and page tables survive a reset on purpose: a game reset
// from the menu keeps its RAM, and the first frame after it may still show the old picture.
void Machine::ResetMachine() {
    FrameSkip = 0;
    // The joypads read nothing until the next frame's end samples them: every joypad the ports
    // may read, so that a movie can give the rest of the frame the same input again.
    Pad1State = 0;
    Pad2State = 0;
    for (uint8_t& pad : Input.Pads) pad = 0;
    Pad1Bit = 0;
    Pad2Bit = 0;
    PpuControl = 0;
    PpuMask = 0;
    PpuStatus = 0;
    SpriteAddress = 0;
    VramAddress = 0;
    DummyRead = true;
    ScrollToggle = false;
    CurrentLine = 0;
    if (Sound != nullptr) Sound->Reset();  // a sound chip falls silent with the console
    Log("Resetting 6502 engine ...");
    CpuReset(Cpu, *this);
}
