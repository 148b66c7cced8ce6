// What a cartridge board does in the console model beyond the band model's bank switching: the
// boards' interrupt counters (MMC3's count of the picture unit's A12 rises, the cycle counters of
// mappers 16, 18, 19 and 21), MMC1's serial port ignoring a write on the cycle after another,
// one-screen mirroring. The cartridge layer fills it in when a cartridge starts in the console
// model (cartridge/console_boards.h); a board that needs none of it leaves every hook null and
// the console uses the mapper's band-model write handler.
//
// Plain function pointers over plain state, so that a save state copies the state as one block
// and nothing is virtual. None is called per cycle: the console calls RunTo only at the cycles
// NextEventCycle names (and before a write or a read of the board's registers), and the picture
// unit calls A12Changed only when the line changes.
#pragma once

#include <cstdint>
#include <new>
#include <type_traits>

#include "console_apu/sound_output.h"
#include "console_ppu/picture_unit.h"

class Machine;

// Everything a board keeps; one layout for all boards (each uses its part).
struct ConsoleBoardState {
    bool Irq = false;             // the board's interrupt output
    int8_t OneScreen = -1;        // 0 or 1: both name-table pages show that page; -1: the mirroring
    uint64_t LastWriteCycle = 0;  // the cycle of the last write to $8000-$FFFF (MMC1)
    bool WroteBefore = false;
    // MMC3's scanline counter, fed by A12 rises that follow a long enough low time.
    uint8_t Mmc3Latch = 0;
    uint8_t Mmc3Counter = 0;
    bool Mmc3Reload = false;
    bool Mmc3IrqEnabled = false;
    uint64_t A12LowSince = 0;  // dot at which A12 last fell
    bool A12High = false;
    // Cycle counters (mappers 16, 18, 19, 21).
    uint32_t CycleCounter = 0;
    uint32_t CycleLatch = 0;
    uint32_t Prescaler = 0;
    uint8_t CounterControl = 0;
    bool CounterEnabled = false;
    uint64_t CounterCycle = 0;     // the cycle the counter has been run to
    uint8_t Extra[16] = {};        // board registers that the band model's mapper state lacks
    uint16_t ChrBanks[8] = {};     // 1 KB character banks as the board's registers hold them
    bool RegistersAt6000 = false;  // Write also hears $6000-$7FFF (mapper 16's FCG chips)
    // Pattern windows ($0000-$1FFF, 1 KB each) that are RAM the picture unit may write, bit k
    // for window k: all of them on a cartridge without character ROM; a board that mixes ROM
    // and RAM keeps the bits up to date as it switches.
    uint8_t ChrWritable = 0;
    // The program RAM at $6000-$7FFF, read through the processor's page-table entry 3 (the
    // console's 8 KB when that is null): switched off (reads see the open bus, writes are lost),
    // or write-protected, by the board's register.
    bool PrgRamDisabled = false;
    bool PrgRamReadOnly = false;
    // Whatever else a board keeps, in a layout of its own (see BoardData).
    alignas(8) uint8_t Custom[512] = {};
};
static_assert(std::is_trivially_copyable_v<ConsoleBoardState>);

// A board's own trivially copyable record inside ConsoleBoardState::Custom, so that a save
// state copies it with the rest. Its bytes start as zeros (a board's maker sets what differs).
template <class T>
T& BoardData(ConsoleBoardState& state) {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= sizeof state.Custom &&
                  alignof(T) <= 8);
    return *std::launder(reinterpret_cast<T*>(state.Custom));
}
template <class T>
const T& BoardData(const ConsoleBoardState& state) {
    return BoardData<T>(const_cast<ConsoleBoardState&>(state));
}

struct ConsoleBoard {
    ConsoleBoardState State;
    // The machine the board's cartridge is in; set by the console when it starts.
    Machine* Owner = nullptr;
    // A write to $8000-$FFFF at processor cycle `cycle`; null: the band model's handler.
    void (*Write)(ConsoleBoard& board, Machine& machine, uint16_t address, uint8_t value,
                  uint64_t cycle) = nullptr;
    // Brings cycle-counted state up to `cycle` (before it; the write or read of that cycle
    // follows).
    void (*RunTo)(ConsoleBoard& board, uint64_t cycle) = nullptr;
    // The earliest cycle at which State.Irq may rise without a write: the console runs the
    // board up to then. UINT64_MAX: never.
    uint64_t (*NextEventCycle)(const ConsoleBoard& board) = nullptr;
    // The picture unit's pattern address line A12 changed at `dot` (picture-unit dots since
    // power-on; three a processor cycle).
    void (*A12Changed)(ConsoleBoard& board, bool high, uint64_t dot) = nullptr;
    // The earliest picture-unit dot up to which the console must run the picture unit so that
    // an interrupt the A12 watcher raises is seen in time; UINT64_MAX: no need. `tallSprites`:
    // the picture unit draws 8x16 sprites, whose pattern fetches may move A12 more often.
    uint64_t (*NextPictureDot)(const ConsoleBoard& board, uint64_t now, bool tallSprites) = nullptr;
    // The picture unit read the upper plane of tile $FD or $FE at `address` (see
    // PictureUnit::LatchTileRead); null: the picture unit does not watch for them.
    void (*LatchTileRead)(ConsoleBoard& board, uint16_t address) = nullptr;
    // The picture unit's address moved into the name tables from outside them (see
    // PictureUnit::NameTableEntered); null: the picture unit does not watch for it.
    void (*NameTableEntered)(ConsoleBoard& board, uint16_t address) = nullptr;
    // The reset button.
    void (*Reset)(ConsoleBoard& board) = nullptr;
    // Registers in $4020-$5FFF (mapper 19's counter at $5000-$5FFF): a read answers with the
    // register or `openBus`; null: nothing answers there.
    uint8_t (*ReadExpansion)(ConsoleBoard& board, uint16_t address, uint8_t openBus) = nullptr;
    // ReadExpansion also answers the reads of $6000-$7FFF, in place of the program RAM (the
    // serial EEPROM of mapper 16's LZ93D50 boards). Set by the board's maker.
    bool ReadsAt6000 = false;
    void (*WriteExpansion)(ConsoleBoard& board, uint16_t address, uint8_t value) = nullptr;
    // Name tables of the board's own (from character ROM, the board's RAM, four-screen RAM):
    // fills the four 1 KB pages $2000/$2400/$2800/$2C00 show. Called whenever the console
    // rewires them (at power-on, after each board write, after a state load); null: the
    // console's 2 KB as the mirroring wires them.
    void (*NameTables)(ConsoleBoard& board, Machine& machine, uint8_t* pages[4]) = nullptr;
    // The picture unit started a visible line with rendering on, at `dot` (its dot 0): a board's
    // scanline counter. Once a line, never per dot.
    void (*LineStarted)(ConsoleBoard& board, int line, uint64_t dot) = nullptr;
    // The board's own sound chip (VRC6, VRC7, Namco 163, Sunsoft 5B, MMC5): brings its channels
    // up to processor cycle `cycle` (before it), adding each change of the chip's level to
    // `output` as a step (SoundOutput::AddStep, in mixer units scaled to the 2A03's). `output`
    // is null while nobody takes the sound: the channels then only keep time. Called before
    // every write or read of the board's registers (so a write lands on its cycle) and at the
    // end of every sound frame; null: the board makes no sound.
    void (*RunSound)(ConsoleBoard& board, SoundOutput* output, uint64_t cycle) = nullptr;

    // Wiring a board keeps for the picture unit beside the state (rebuilt by NameTables from the
    // state, so a save state need not hold it): separate pattern windows for 8x16 sprites and
    // the background (used when SeparatePatternSets), and substitutes for background fetches.
    bool SeparatePatternSets = false;
    uint8_t* TallSpritePages[8] = {};
    uint8_t* TallBackgroundPages[8] = {};
    BackgroundSource Background{};
};
