// Every board Zorbel runs, by mapper number and submapper. Each family's file names the boards
// it covers; the rows here only point at them. Rows with a submapper come before the row of
// the same mapper for any submapper.
#include "cartridge/board_table.h"

#include <algorithm>
#include <iterator>

#include "cartridge/board_bandai.h"
#include "cartridge/board_discrete.h"
#include "cartridge/board_homebrew.h"
#include "cartridge/board_irem.h"
#include "cartridge/board_konami.h"
#include "cartridge/board_mmc5.h"
#include "cartridge/board_namco_taito.h"
#include "cartridge/board_rambo1.h"
#include "cartridge/board_sunsoft.h"
#include "cartridge/board_vrc6.h"
#include "cartridge/board_vrc7.h"
#include "cartridge/console_board_kinds.h"
#include "cartridge/famicom_boards.h"
#include "cartridge/mapper.h"
#include "machine/machine.h"

namespace {

constexpr uint32_t kLargestRam = 512 * 1024;

// The mapper numbers the band model has always run, through its own set-up table.
void LegacySetup(Machine& machine) {
    SetupMapper(machine, machine.MapperNumber);
}

ConsoleBoard Mmc1(const Machine&) {
    return Mmc1Board();
}
ConsoleBoard Mmc3(const Machine&) {
    return Mmc3Board();
}
ConsoleBoard Axrom(const Machine&) {
    return AxromBoard();
}
ConsoleBoard Jaleco(const Machine&) {
    return JalecoBoard();
}
ConsoleBoard Mmc5(const Machine&) {
    return Mmc5Board();
}
ConsoleBoard Mmc3a(const Machine&) {
    return Mmc3aBoard();
}
ConsoleBoard Mmc6(const Machine&) {
    return Mmc6Board();
}
ConsoleBoard Txsrom(const Machine&) {
    return TxsromBoard();
}
ConsoleBoard Tqrom(const Machine&) {
    return TqromBoard();
}
ConsoleBoard Mmc2(const Machine&) {
    return Mmc2Board();
}
ConsoleBoard Mmc4(const Machine&) {
    return Mmc4Board();
}
ConsoleBoard Vrc6a(const Machine&) {
    return Vrc6aBoard();
}
ConsoleBoard Vrc6b(const Machine&) {
    return Vrc6bBoard();
}

// One row a line, grouped by maker.
// clang-format off
constexpr BoardKind kBoards[] = {
    // --- Boards the band model has always run ------------------------------------------------
    {0, kAnySubmapper, LegacySetup},
    {1, kAnySubmapper, Mmc1BoardSetup, Mmc1},
    {2, kAnySubmapper, LegacySetup},
    {3, kAnySubmapper, LegacySetup},
    {4, kAnySubmapper, LegacySetup, Mmc3},
    {6, kAnySubmapper, LegacySetup},
    {7, kAnySubmapper, LegacySetup, Axrom},
    {8, kAnySubmapper, LegacySetup},
    {9, kAnySubmapper, Mmc2Setup, Mmc2, true},
    {10, kAnySubmapper, Mmc4Setup, Mmc4, true},
    {15, kAnySubmapper, LegacySetup},
    {17, kAnySubmapper, LegacySetup},
    {18, kAnySubmapper, LegacySetup, Jaleco},
    {33, kAnySubmapper, LegacySetup},

    // --- Nintendo's boards (MMC1-MMC6 and their board variants) ------------------------------
    // Rows for mappers 1, 4, 9 and 10 stand above; see console_mmc1.cpp, console_mmc3.cpp,
    // console_mmc2.cpp.
    {4, 1, Mmc6Setup, Mmc6, true, 0, Mmc6Memories},
    {4, 4, Mmc3FamilySetup, Mmc3a, true},
    {118, kAnySubmapper, Mmc3FamilySetup, Txsrom, true},
    {119, kAnySubmapper, Mmc3FamilySetup, Tqrom, true},
    {155, kAnySubmapper, Mmc1BoardSetup, Mmc1},

    // --- MMC5 --------------------------------------------------------------------------------
    {5, kAnySubmapper, Mmc5Setup, Mmc5, true, 32 * 1024, Mmc5Memories},

    // --- Discrete Nintendo boards ------------------------------------------------------------
    {2, 2, UxromConflictSetup},
    {13, kAnySubmapper, CpromSetup, nullptr, true, 0, CpromMemories},
    {34, 1, Nina001Setup, Nina001Console, true},
    {34, 2, LegacySetup},
    {34, kAnySubmapper, Mapper34Setup, Mapper34Console, false, 0, nullptr, false,
     Mapper34NeedsConsole},
    {66, kAnySubmapper, GxromSetup},
    {94, kAnySubmapper, Un1romSetup},
    {105, kAnySubmapper, EventSetup, EventConsole, true},
    {180, kAnySubmapper, Unrom180Setup},
    {185, kAnySubmapper, CnromDiodesSetup},

    // --- North American makers ---------------------------------------------------------------
    {11, kAnySubmapper, ColorDreamsSetup, nullptr, false, 0, nullptr, false,
     ColorDreamsNeedsConsole},
    {41, kAnySubmapper, CaltronSetup, CaltronConsole, true},
    {71, 1, CamericaSetup, FireHawkConsole, true},
    {71, kAnySubmapper, CamericaSetup},
    {79, kAnySubmapper, AveSetup, Nina03Console, true},
    {113, kAnySubmapper, AveSetup, Nina006MirroringConsole, true},
    {228, kAnySubmapper, Action52Setup, Action52Console},
    {232, kAnySubmapper, QuattroSetup},

    // Tengen
    {64, kAnySubmapper, Rambo1Setup, Rambo1Board, true},
    {158, kAnySubmapper, Rambo1Setup, Tengen800037Board, true},

    // --- Homebrew boards ---------------------------------------------------------------------
    {28, kAnySubmapper, Action53Setup, Action53Board, true, 0, Action53Memories},
    {30, kAnySubmapper, Unrom512Setup, Unrom512Board, true, 0, Unrom512Memories, true},
    {31, kAnySubmapper, Mapper31Setup, Mapper31Board, true, 0, Mapper31Memories},
    {111, kAnySubmapper, GtromSetup, GtromBoard, true, 0, GtromMemories, true},

    // --- Famicom makers ----------------------------------------------------------------------
    // Namco 108 family
    {206, kAnySubmapper, Namco108Setup},
    {76, kAnySubmapper, Namco3446Setup},
    {88, kAnySubmapper, Namco3433Setup},
    {154, kAnySubmapper, Namco3453Setup, Namco3453Board, true},
    {95, kAnySubmapper, Namco3425Setup, Namco3425Board, true},
    {19, kAnySubmapper, Namco163Setup, Namco163Board, true, 0, Namco163Memories, false, nullptr,
     true},
    {210, kAnySubmapper, Namco175Setup, Namco175Board, true},
    // Taito
    {48, kAnySubmapper, Tc0690Setup, Tc0690Board, true},
    {80, kAnySubmapper, TaitoX1005Setup, TaitoX1005Board, true, 0, TaitoX1005Memories},
    {207, kAnySubmapper, TaitoX1005Setup, Taito207Board, true, 0, TaitoX1005Memories},
    {82, kAnySubmapper, TaitoX1017Setup, TaitoX1017Board, true},
    // Konami
    {75, kAnySubmapper, Vrc1Setup},
    // VRC2 and VRC4 (board_vrc2_vrc4.cpp). Mapper 21 without a submapper keeps the band model's
    // handler of its registers there; every other VRC4 wiring needs the console model.
    {21, 1, Vrc4Setup, Vrc4Board, true},
    {21, 2, Vrc4Setup, Vrc4Board, true},
    {21, kAnySubmapper, LegacySetup, Vrc4Board},
    {22, kAnySubmapper, Vrc2Setup, Vrc2Board, false, 0, Vrc2Memories},
    {23, 3, Vrc2Setup, Vrc2Board, false, 0, Vrc2Memories},
    {23, kAnySubmapper, Vrc4Setup, Vrc4Board, true},
    {25, 3, Vrc2Setup, Vrc2Board, false, 0, Vrc2Memories},
    {25, kAnySubmapper, Vrc4Setup, Vrc4Board, true},
    // VRC3, VRC6, VRC7
    {73, kAnySubmapper, Vrc3Setup, Vrc3Board, true},
    {24, kAnySubmapper, Vrc6Setup, Vrc6a, true},
    {26, kAnySubmapper, Vrc6Setup, Vrc6b, true},
    {85, 1, Vrc7Setup, Vrc7Board, true},  // VRC7b
    {85, 2, Vrc7Setup, Vrc7Board, true},  // VRC7a
    {85, kAnySubmapper, Vrc7Setup, Vrc7Board, true},
    // Bandai (70 and 152 are latch boards, below)
    {16, 4, BandaiFcgSetup, BandaiFcgBoard, true},
    {16, 1, BandaiFcgSetup, BandaiFcgBoard, true, 0, Bandai159Memories},
    {16, 3, Bandai153Setup, BandaiFcgBoard, true},
    {16, kAnySubmapper, BandaiFcgSetup, BandaiFcgBoard, true, 0, Bandai16Memories},
    {153, kAnySubmapper, Bandai153Setup, BandaiFcgBoard, true},
    {159, kAnySubmapper, BandaiFcgSetup, BandaiFcgBoard, true, 0, Bandai159Memories},
    {96, kAnySubmapper, OekaKidsSetup, OekaKidsBoard, true, 0, OekaKidsMemories},
    // Latches
    {70, kAnySubmapper, Bandai70Setup},
    {152, kAnySubmapper, Bandai152Setup, Bandai152Board, true},
    {72, kAnySubmapper, Jaleco72Setup},
    {92, kAnySubmapper, Jaleco92Setup},
    {87, kAnySubmapper, Jaleco87Setup, RegistersAt6000Board, true},
    {140, kAnySubmapper, Jaleco140Setup, RegistersAt6000Board, true},
    {86, kAnySubmapper, Jaleco86Setup, RegistersAt6000Board, true},
    {78, 3, Irem78Setup},
    {78, kAnySubmapper, Irem78Setup, Irem78Board, true},
    {97, kAnySubmapper, IremTamS1Setup, IremTamS1Board, true},
    {184, kAnySubmapper, Sunsoft1Setup, RegistersAt6000Board, true},
    {89, kAnySubmapper, Sunsoft2Setup, Sunsoft2Board, true},
    {93, kAnySubmapper, Sunsoft93Setup},
    // Sunsoft
    {67, kAnySubmapper, Sunsoft3Setup, Sunsoft3Board, true},
    {68, kAnySubmapper, Sunsoft4Setup, Sunsoft4Board, true},
    {69, kAnySubmapper, Fme7Setup, Fme7Board, true},
    // Irem
    {32, 1, IremMajorLeagueSetup, IremMajorLeagueBoard, true},
    {32, kAnySubmapper, IremG101Setup},
    {65, kAnySubmapper, IremH3001Setup, IremH3001Board, true},
    {77, kAnySubmapper, Irem77Setup, Irem77Board, true},
};
// clang-format on

}  // namespace

std::span<const BoardKind> AllBoards() {
    return kBoards;
}

const BoardKind* FindBoard(const Machine& machine) {
    const int32_t mapper = machine.MapperNumber;
    const int submapper = machine.Cartridge.Submapper;
    const BoardKind* any = nullptr;
    for (const BoardKind& row : kBoards) {
        if (row.Mapper != mapper) continue;
        if (row.Submapper == submapper) return &row;
        if (row.Submapper == kAnySubmapper && any == nullptr) any = &row;
    }
    return any;
}

void SizeBoardMemories(Machine& machine, const BoardKind& board) {
    const CartridgeInfo& info = machine.Cartridge;
    const bool nes20 = info.Format == HeaderFormat::Nes20;
    // Program RAM beyond the console's 8 KB (SaveRam) lives in BoardPrgRam, and so does the RAM
    // of a board whose iNES 1.0 images get their own size; banked character RAM beyond 8 KB in
    // BoardChrRam.
    // No board carries more than 512 KiB of either; a header that says so is capped.
    const uint32_t prgRam = std::min(nes20 ? info.PrgRamTotal() : board.InesPrgRam, kLargestRam);
    machine.BoardPrgRam.assign(prgRam > 0x2000 || (!nes20 && prgRam != 0) ? prgRam : 0, 0);
    const uint32_t chrRam =
        std::min(machine.ChrCount == 0 || nes20 ? info.ChrRamTotal() : 0u, kLargestRam);
    machine.BoardChrRam.assign(chrRam > 0x2000 ? chrRam : 0, 0);
    if (board.Memories != nullptr) board.Memories(machine);
}

bool BoardNeedsConsole(const Machine& machine) {
    const BoardKind* board = FindBoard(machine);
    return board != nullptr &&
           (board->ConsoleOnly || (board->NeedsConsole != nullptr && board->NeedsConsole(machine)));
}

ConsoleBoard ConsoleBoardFor(const Machine& machine) {
    const BoardKind* board = FindBoard(machine);
    return board != nullptr && board->Console != nullptr ? board->Console(machine) : ConsoleBoard{};
}
