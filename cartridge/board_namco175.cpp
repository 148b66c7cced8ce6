// Namco 175 and 340 (mapper 210), the Namco 163's plainer siblings: no counter, no sound, no
// name tables from character ROM. Every register covers $800 bytes:
//   $8000-$B800  the eight 1 KB character banks
//   $C000  (175) bit 0 switches the program RAM on
//   $E000  program bank at $8000 (bits 0-5); (340) bits 6-7 the mirroring: one screen on the
//          first page, vertical, one screen on the second page, horizontal
//   $E800  program bank at $A000     $F000  program bank at $C000; $E000-$FFFF the last 8 KB
// Submapper 1 is the 175 (its mirroring wired on the board), 2 the 340, whose boards carry no
// RAM (an image whose header names RAM anyway gets it, always on). Submapper 0
// and iNES 1.0 images do not say: the board starts as a 175 with the header's mirroring and
// takes the 340's mirroring from the first $E000 write with bit 6 or 7 set, which only the
// 340's games make.
#include "cartridge/board_namco_taito.h"
#include "cartridge/console_board_kinds.h"
#include "cartridge/mapper.h"
#include "machine/machine.h"

namespace {

constexpr uint8_t kPrgBits = 0x3F;
constexpr uint8_t kMirroringBits = 0xC0;
constexpr int kMirroringShift = 6;
constexpr uint8_t kRamOn = 0x01;
// $E000 bits 6-7 as SetBoardMirroring's modes.
constexpr int kMirroringModes[4] = {2, 0, 3, 1};

enum Kind : uint8_t { kEither = 0, k175 = 1, k340 = 2 };
constexpr int kKind = 0;      // ConsoleBoardState::Extra: the chip
constexpr int kSwitched = 1;  // submapper 0: the 340's mirroring has been seen

void BandWrite(Machine& machine, uint16_t address, uint8_t value) {
    const int index = (address - 0x8000) >> 11;
    if (index < 8) {
        SwitchChr1k(machine, static_cast<uint16_t>(index * 0x400), value);
    } else if (index >= 12 && index < 15) {
        SwitchPrg8k(machine, static_cast<uint16_t>(0x8000 + (index - 12) * 0x2000),
                    value & kPrgBits);
    }
}

void Write(ConsoleBoard& board, Machine& machine, uint16_t address, uint8_t value, uint64_t) {
    ConsoleBoardState& s = board.State;
    BandWrite(machine, address, value);
    const int index = (address - 0x8000) >> 11;
    if (index == 8 && s.Extra[kKind] != k340) {
        s.PrgRamDisabled = (value & kRamOn) == 0;
    } else if (index == 12) {
        if (s.Extra[kKind] == kEither && (value & kMirroringBits)) s.Extra[kSwitched] = 1;
        if (s.Extra[kKind] == k340 || s.Extra[kSwitched]) {
            SetBoardMirroring(board, machine,
                              kMirroringModes[(value & kMirroringBits) >> kMirroringShift]);
        }
    }
}

}  // namespace

void Namco175Setup(Machine& machine) {
    DefaultMap(machine);
    SwitchPrg16k(machine, 0x8000, 0);
    machine.Mapper.MapperWrite = BandWrite;
}

ConsoleBoard Namco175Board(const Machine& machine) {
    ConsoleBoard board;
    board.Write = Write;
    const bool nes20 = machine.Cartridge.Format == HeaderFormat::Nes20;
    const uint8_t sub = nes20 ? machine.Cartridge.Submapper : 0;
    board.State.Extra[kKind] = sub == 1 ? k175 : sub == 2 ? k340 : kEither;
    // The 175's RAM until $C000 bit 0 switches it on; the 340 has none but what a header names.
    board.State.PrgRamDisabled = sub != 2 || machine.Cartridge.PrgRamTotal() == 0;
    return board;
}
