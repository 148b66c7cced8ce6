// The one table from a cartridge's (mapper, submapper) to its board: how the board maps its
// banks at power-on and takes writes (in both models), what more it does in the console model,
// and whether it needs the console model at all.
#pragma once

#include <cstdint>
#include <span>

#include "console/console_board.h"

class Machine;

inline constexpr int kAnySubmapper = -1;

struct BoardKind {
    int32_t Mapper;
    int Submapper;  // kAnySubmapper: every submapper without a row of its own
    // Maps the power-on banks and installs the band model's write handler. The console model
    // runs the same set-up and, where Console is null, the same handler: a board that only
    // switches banks runs from one code in both models.
    void (*Setup)(Machine& machine);
    // The board's console-model behaviour beyond the handler (see console/console_board.h).
    ConsoleBoard (*Console)(const Machine& machine) = nullptr;
    // The board needs what only the console model has (an interrupt counter, RAM protection,
    // banked or extra RAM, the picture unit's fetches): it starts in the console model whatever
    // the setting.
    bool ConsoleOnly = false;
    // Program RAM an iNES 1.0 image of this board gets, in bytes, where the usual 8 KB is not
    // what the boards carry (NES 2.0 images say it themselves).
    uint32_t InesPrgRam = 0;
    // Sizes memories of the board's own beyond what the header names (internal RAM, EEPROM);
    // null: none.
    void (*Memories)(Machine& machine) = nullptr;
    // The program ROM is a flash chip the game rewrites: with the battery bit the battery file
    // keeps the whole program ROM instead of RAM.
    bool FlashPrgRom = false;
    // Decides from the image (its sizes) where one mapper number covers boards with and
    // without needs of the console model; null: ConsoleOnly alone decides.
    bool (*NeedsConsole)(const Machine& machine) = nullptr;
    // The board's own memory (Machine::BoardPrgRam) is a chip's internal RAM that the battery
    // keeps too: the battery file holds the 8 KB at $6000 (as much as the header names), then it.
    bool BatteryKeepsChipRam = false;
};

// Every row, in the table's order.
std::span<const BoardKind> AllBoards();
// The row for the loaded image (Machine::MapperNumber and Machine::Cartridge.Submapper), or
// null when the board is not supported.
const BoardKind* FindBoard(const Machine& machine);
// Sizes the board's own memories (Machine::BoardPrgRam, BoardChrRam) from the header and the
// board; the battery file is read into them after this, and the board's Setup runs after that.
void SizeBoardMemories(Machine& machine, const BoardKind& board);
// The board needs the console model.
bool BoardNeedsConsole(const Machine& machine);
