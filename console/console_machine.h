// The console model: the cycle-stepped processor, the dot-based picture unit and the sound
// unit's timing, wired to the machine's memories, cartridge, joypads, sound and host.
//
// Time is counted in processor cycles since power-on (`cycle_`). The processor drives it: each
// of its bus accesses is one cycle. The picture unit (3 dots a cycle) and the sound unit do not
// step with it; they catch up only when the processor touches their ports, when a mapper write
// is about to change what they fetch, and at the next cycle where they change something the
// processor can see without asking (the vertical-blank NMI, the end of a frame, an interrupt),
// which they predict. Between those, a cycle costs a counter increment and one compare.
#pragma once

#include <cstdint>
#include <cstdio>

#include "console/console_board.h"
#include "console_apu/sound_unit.h"
#include "console_cpu/console_cpu.h"
#include "console_ppu/picture_unit.h"
#include "machine/machine.h"
#include "machine/machine_model.h"

class ConsoleMachine final : public MachineModel {
public:
    // `board`: what the cartridge's board does in this model beyond bank switching.
    ConsoleMachine(Machine& machine, const ConsoleBoard& board);

    // MachineModel
    void PowerOn() override;
    void PressReset() override;
    void Run(std::FILE* trace) override;
    uint8_t PeekPicture(uint16_t address) const override;
    uint32_t SoundFrameCycle() const override;
    size_t StateSize() const override;
    void SaveState(std::span<uint8_t> out) const override;
    bool MatchesLayout(std::span<const uint8_t> in) const override;
    bool CheckState(std::span<const uint8_t> in) const override;
    bool LoadState(std::span<const uint8_t> in) override;
    void HoldSound() override { apu_.HoldOutput(heldSound_); }
    void ReleaseSound() override { apu_.RestoreOutput(heldSound_); }
    bool MakesSound() const override { return apu_.OutputEnabled(); }
    void TuneSoundRate(double factor) override { apu_.Output().Tune(factor); }

    // --- The processor's bus: one call, one cycle ----------------------------------------------
    // Memory map: $0000-$1FFF work RAM (2 KB, four times); $2000-$3FFF the picture unit's eight
    // ports, repeated; $4000-$4017 sound unit, sprite DMA and joypads; $4018-$5FFF nothing (the
    // data bus keeps its last value); $6000-$7FFF save RAM; $8000-$FFFF program ROM through the
    // mapper's banks, writes to the mapper.
    [[gnu::always_inline]] uint8_t Read(uint16_t address) {
        // Sprite DMA takes the bus at the processor's next read.
        if (dmaPending_) [[unlikely]]
            RunDma(address);
        return ReadCycle(address);
    }
    [[gnu::always_inline]] uint8_t ReadCycle(uint16_t address) {
        ++cycle_;
        uint8_t value;
        if (address < 0x2000) {
            value = dataBus_ = machine_.WorkRam[address & 0x7FF];
        } else if (address >= 0x8000) {
            const uint8_t* page = machine_.CpuPages[address >> 13];
            if (page != nullptr) [[likely]]
                dataBus_ = page[address & 0x1FFF];
            value = dataBus_;
        } else {
            value = ReadOther(address);
        }
        EndCycle();
        return value;
    }
    [[gnu::always_inline]] void Write(uint16_t address, uint8_t value) {
        ++cycle_;
        dataBus_ = value;
        if (address < 0x2000) {
            machine_.WorkRam[address & 0x7FF] = value;
        } else {
            WriteOther(address, value);
        }
        EndCycle();
    }
    bool NmiLine() const { return nmiLine_; }
    bool IrqLine() const { return irqLine_; }
    // The processor's read just made came after a DMA's cycles (it was the halted one).
    bool ReadWasHeld() const { return dmaEndCycle_ + 1 == cycle_; }

    // For tests and tools.
    uint64_t Cycles() const { return cycle_; }
    const ConsoleCpuState& Processor() const { return cpu_.State; }
    const PictureUnit& Picture() const { return ppu_; }
    const ConsoleBoard& Board() const { return board_; }
    ConsoleRegion Region() const { return region_; }
    const SoundUnit& Sound() const { return apu_; }

private:
    // Dots the picture unit has run at a processor access of cycle n: n times the dots a cycle
    // takes, rounded down, + kAccessDot. A cycle is 3 dots (NTSC, Dendy) or 3.2 (PAL: 16 master
    // clocks a cycle, 5 a dot). Where within the cycle's dots the access falls decides the races
    // between a $2002 read and the vertical-blank flag.
    static constexpr uint64_t kDotsPerCycle = 3;
    static constexpr uint64_t kPalClocksPerCycle = 16;
    static constexpr uint64_t kPalClocksPerDot = 5;
    static constexpr uint64_t kAccessDot = 1;
    // The processor samples its interrupt lines at the end of the cycle, one dot after the
    // access: a $2002 read one dot after the flag rose still clears it before the sample (no
    // NMI), a read two dots after comes too late (NMI).
    static constexpr uint64_t kSampleLag = 1;
    static constexpr uint16_t kDataPort = 7;  // $2007, the picture unit's data port
    // Dots after the access dot at which a processor write reaches the picture unit.
    static constexpr uint64_t kWriteLag = 1;

    // The end of every cycle: the chips catch up to the interrupt sample when something is due.
    [[gnu::always_inline]] void EndCycle() {
        if (cycle_ >= nextEvent_) [[unlikely]]
            HandleEvents();
    }
    uint64_t DotsAtCycle(uint64_t cycle) const {
        return palClock_ ? cycle * kPalClocksPerCycle / kPalClocksPerDot : cycle * kDotsPerCycle;
    }
    uint64_t AccessDot() const { return DotsAtCycle(cycle_) + kAccessDot; }
    uint64_t SampleDot() const { return AccessDot() + kSampleLag; }
    // The first cycle whose interrupt sample sees the picture unit past `dot`.
    uint64_t CycleAtDot(uint64_t dot) const {
        const uint64_t first = kAccessDot + kSampleLag;
        if (dot <= first) return 0;
        const uint64_t dots = dot - first;
        return palClock_ ? (dots * kPalClocksPerDot + kPalClocksPerCycle - 1) / kPalClocksPerCycle
                         : (dots + kDotsPerCycle - 1) / kDotsPerCycle;
    }
    // A port access may have changed the interrupt lines: the end of this cycle looks again.
    void LinesMayChange() { nextEvent_ = cycle_; }

    void HandleEvents();
    void CatchUpPicture();
    void CatchUpPictureTo(uint64_t dot);
    void CatchUpSound();
    void CatchUpBoardSound();
    void EnableSound();
    uint32_t SoundCycleAt(uint64_t cycle) const;
    void Schedule();
    void EndFrame();
    void FinishFrame();
    unsigned EmphasisColours(unsigned bits) const;
    void UpdateLines();

    uint8_t ReadOther(uint16_t address);
    void WriteOther(uint16_t address, uint8_t value);
    uint8_t ReadSoundAndInput(uint16_t address);
    void WriteSoundAndInput(uint16_t address, uint8_t value);
    uint8_t ReadJoypad(int port);
    void UpdateStrobe();
    bool ZapperLight();
    void RunDma(uint16_t haltedAddress);
    uint8_t ReadForDma(uint16_t address, uint16_t haltedAddress);
    // The sound unit predicts its next fetch: a refill is due in the cycle of the output clock
    // that empties the buffer, which the unit has not run yet when the cycle before decides.
    bool SampleFetchDueAt(uint64_t cycle) const { return apu_.DmcFetchCycle() <= cycle; }
    void WireNameTables();
    // The 8 KB the board shows at $6000-$7FFF.
    uint8_t* PrgRamPage() const {
        uint8_t* page = machine_.CpuPages[3];
        return page != nullptr ? page : machine_.SaveRam;
    }
    void WriteBoard(uint16_t address, uint8_t value);
    static void BoardA12(void* context, bool high, uint64_t dot);
    static void BoardLine(void* context, int line, uint64_t dot);
    static void BoardLatchTile(void* context, uint16_t address);
    static void BoardNameTable(void* context, uint16_t address);
    void DoReset();
    void TraceInstruction(std::FILE* trace);
    // Every field of the state in one list, for saving and loading alike.
    template <class Self, class Field>
    static void VisitState(Self& self, Field&& field);
    template <class Self, class Block>
    static void VisitMemories(Self& self, Block&& block);

    Machine& machine_;
    ConsoleCpu<ConsoleMachine> cpu_;
    PictureUnit ppu_;
    SoundUnit apu_;
    SoundUnit::OutputHold heldSound_;  // the output across frames run ahead
    ConsoleBoard board_;
    // The console's region, taken from the machine when the model is made (a state keeps it);
    // PAL's picture unit runs 3.2 dots a processor cycle.
    ConsoleRegion region_ = ConsoleRegion::Ntsc;
    bool palClock_ = false;

    uint64_t cycle_ = 0;         // processor cycles since power-on
    uint64_t nextEvent_ = 0;     // the cycle at which HandleEvents runs next
    uint64_t vblankDot_ = 0;     // the picture unit's next vertical-blank start (the frame's end)
    uint64_t vblankEndDot_ = 0;  // where the last vertical blank ends (the NMI line falls)
    uint64_t frameStartCycle_ = 0;  // cycle of the last frame end (where the sound frame starts)
    uint8_t dataBus_ = 0;           // the last value on the processor's data bus (open bus)
    bool nmiLine_ = false;
    bool irqLine_ = false;
    bool dmaPending_ = false;  // a DMA unit wants the bus at the processor's next read
    bool spriteDmaPending_ = false;
    uint8_t spriteDmaPage_ = 0;
    uint64_t dmaEndCycle_ = 0;   // the last cycle of the last DMA
    bool frameEnded_ = false;    // vertical blank began: FinishFrame after this instruction
    bool stop_ = false;          // the host cleared Running: leave Run after this instruction
    bool resetPending_ = false;  // the reset button, taken at the next instruction boundary
    bool haltLogged_ = false;
    // Controller ports: the strobe ($4016 bit 0) as the pins show it, the value written last
    // and the cycle from which the pins show it, and the ports' registers.
    bool strobe_ = false;
    bool strobeWritten_ = false;
    uint64_t strobeAt_ = kNoCycle;
    InputPortsState ports_;
    uint64_t lastPadRead_[2] = {};  // the cycle of each port's last read
    uint64_t lastDataRead_ = 0;     // the cycle of the last $2007 read
};
