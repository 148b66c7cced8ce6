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
//
// The 2A03 selects its own ports ($4000-$401F) from the processor's address, and which port
// from the low five bits of the address on the bus. A DMA read while the processor is halted on
// a port read (LDA $4016) therefore reads the port with the DMA address's low bits too: a
// sample fetch from $xx15-$xx17 (in a 32-byte block) is an extra $4015, $4016 or $4017 read,
// with its side effects, and a joypad read broken by a fetch elsewhere is clocked again after
// it. The fetched byte is still the memory's. A DMA read of $4000-$4017 while the processor is
// elsewhere (sprite DMA from page $40) reaches no port: the bus keeps its last value.
#include "console/console_machine.h"

namespace {
constexpr uint16_t kPortWindow = 0xFFE0;  // $4000-$401F: the 2A03's own ports
constexpr uint16_t kPortBase = 0x4000;
constexpr uint16_t kPortBits = 0x001F;
constexpr uint16_t kFirstCartridgePort = 0x4018;  // $4018-$401F: the cartridge may answer
constexpr uint16_t kFirstReadPort = 0x4015;       // $4015-$4017 answer reads
constexpr uint16_t kLastReadPort = 0x4017;
}  // namespace

uint8_t ConsoleMachine::ReadForDma(uint16_t address, uint16_t haltedAddress) {
    const bool processorAtPorts = (haltedAddress & kPortWindow) == kPortBase;
    const bool atPorts = (address & kPortWindow) == kPortBase;
    if (processorAtPorts == atPorts) return ReadCycle(address);  // the usual read either way
    if (atPorts) {
        if (address >= kFirstCartridgePort) return ReadCycle(address);
        ++cycle_;  // no port is selected and nothing else answers
        EndCycle();
        return dataBus_;
    }
    const uint8_t value = ReadCycle(address);
    const auto port = static_cast<uint16_t>(kPortBase | (address & kPortBits));
    if (port >= kFirstReadPort && port <= kLastReadPort) {
        // The port's read in the same cycle; its answer does not reach the DMA.
        ReadSoundAndInput(port);
        dataBus_ = value;
    }
    return value;
}

void ConsoleMachine::RunDma(uint16_t haltedAddress) {
    dmaPending_ = false;
    bool sprite = spriteDmaPending_;
    spriteDmaPending_ = false;
    int spriteIndex = 0;
    bool spriteHolds = false;  // a byte was got and waits for its put
    uint8_t spriteByte = 0;
    // Whether the ports can come into it at all: the processor halted on one, or sprite DMA
    // from page $40 (a sample fetch reads $8000-$FFFF). Otherwise every DMA read is plain.
    const bool processorAtPorts = (haltedAddress & kPortWindow) == kPortBase;
    const bool spriteAtPorts = ((spriteDmaPage_ << 8) & kPortWindow) == kPortBase;
    int sampleStage = -1;  // -1: no fetch; 0: halt next; 1: dummy next; 2: get when possible
    bool halted = false;
    while (true) {
        const uint64_t next = cycle_ + 1;
        if (sampleStage < 0 && SampleFetchDueAt(next)) sampleStage = 0;
        if (!sprite && sampleStage < 0) break;
        const bool get = SoundUnit::IsGetCycle(next);
        if (halted && sampleStage == 2 && get) {
            // The sample channel's get, ahead of sprite DMA's.
            const uint16_t address = apu_.DmcFetchAddress();
            const uint8_t value =
                processorAtPorts ? ReadForDma(address, haltedAddress) : ReadCycle(address);
            CatchUpSound();
            apu_.DmcFetchDone(value);
            LinesMayChange();
            sampleStage = -1;
            continue;
        }
        if (halted && sprite && get && !spriteHolds) {
            const auto address = static_cast<uint16_t>(spriteDmaPage_ << 8 | spriteIndex);
            spriteByte = processorAtPorts || spriteAtPorts ? ReadForDma(address, haltedAddress)
                                                           : ReadCycle(address);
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
    if (halted) dmaEndCycle_ = cycle_;
}
