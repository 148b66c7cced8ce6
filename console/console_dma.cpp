// The console's two DMA units, which take the bus from the processor: sprite DMA (a $4014
// write copies a page to sprite memory) and the sample channel's byte fetches.
//
// Both can only stop the processor on one of its reads, and that read, the first "halt" cycle,
// happens and is thrown away; so does the same read on every cycle the units spend waiting.
// The units read on get cycles and write on put cycles (SoundUnit::IsGetCycle). Sprite DMA:
// halt, an alignment cycle if the next is a put, then 256 gets and puts: 513 or 514 cycles.
// A sample fetch: halt, a dummy cycle, an alignment cycle if needed, then its get: 3 or 4
// cycles. A sample fetch that falls due during sprite DMA overlaps it: its halt and dummy
// cycles are sprite DMA's own, and its get takes a get cycle from sprite DMA.
#include "console/console_machine.h"

void ConsoleMachine::RunDma(uint16_t haltedAddress) {
    dmaPending_ = false;
    bool sprite = spriteDmaPending_;
    spriteDmaPending_ = false;
    int spriteIndex = 0;
    bool spriteHolds = false;  // a byte was got and waits for its put
    uint8_t spriteByte = 0;
    int sampleStage = -1;  // -1: no fetch; 0: halt next; 1: dummy next; 2: get when possible
    bool halted = false;
    while (true) {
        const uint64_t next = cycle_ + 1;
        if (sampleStage < 0 && SampleFetchDueAt(next)) sampleStage = 0;
        if (!sprite && sampleStage < 0) break;
        const bool get = SoundUnit::IsGetCycle(next);
        if (halted && sampleStage == 2 && get) {
            // The sample channel's get, ahead of sprite DMA's.
            const uint8_t value = ReadCycle(apu_.DmcFetchAddress());
            CatchUpSound();
            apu_.DmcFetchDone(value);
            LinesMayChange();
            sampleStage = -1;
            continue;
        }
        if (halted && sprite && get && !spriteHolds) {
            spriteByte = ReadCycle(static_cast<uint16_t>(spriteDmaPage_ << 8 | spriteIndex));
            spriteHolds = true;
        } else if (halted && sprite && !get && spriteHolds) {
            ++cycle_;
            CatchUpPicture();
            ppu_.WriteRegister(4, spriteByte);
            EndCycle();
            spriteHolds = false;
            sprite = ++spriteIndex < 256;
        } else {
            // Halt, dummy or alignment: the processor's read again.
            ReadCycle(haltedAddress);
        }
        halted = true;
        if (sampleStage == 0 || sampleStage == 1) ++sampleStage;
    }
}
