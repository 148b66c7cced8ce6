// The battery-backed RAM file, preparing a loaded cartridge and discharging it.
#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "cartridge/board_table.h"
#include "cartridge/cartridge.h"
#include "cartridge/file_io.h"
#include "cartridge/mapper.h"
#include "machine/machine.h"

namespace {

constexpr int kBatteryBit = 2;

void ClearPageTables(Machine& machine) {
    std::fill(std::begin(machine.CpuPages), std::end(machine.CpuPages), nullptr);
    std::fill(std::begin(machine.PpuPages), std::end(machine.PpuPages), nullptr);
}

void ReleaseImages(Machine& machine) {
    machine.Cheats.Clear();  // their copies belong to this image
    std::vector<uint8_t>().swap(machine.PrgRom);
    std::vector<uint8_t>().swap(machine.ChrRom);
    std::vector<uint8_t>().swap(machine.BoardPrgRam);
    std::vector<uint8_t>().swap(machine.BoardChrRam);
}

// A chip's internal RAM that the battery keeps after the memory above (Namco 163); empty for
// other boards.
std::span<uint8_t> BatteryChipRam(Machine& machine) {
    const BoardKind* board = FindBoard(machine);
    if (board == nullptr || !board->BatteryKeepsChipRam) return {};
    return std::span<uint8_t>(machine.BoardPrgRam);
}

// What the battery keeps: the program ROM of a board that rewrites its flash, else the
// battery-backed part of the board's own RAM where it has one, else the 8 KB at $6000 (or as
// much of it as an NES 2.0 header names).
std::span<uint8_t> BatteryMemory(Machine& machine) {
    const CartridgeInfo& info = machine.Cartridge;
    if (const BoardKind* board = FindBoard(machine); board != nullptr && board->FlashPrgRom) {
        const size_t size = static_cast<size_t>(machine.PrgCount) * 0x4000;
        return std::span<uint8_t>(machine.PrgRom).first(std::min(size, machine.PrgRom.size()));
    }
    const bool sized = info.Format == HeaderFormat::Nes20 && info.PrgNvramSize != 0;
    if (!BatteryChipRam(machine).empty()) {
        // The program RAM is the console's 8 KB; an NES 2.0 header without battery-backed
        // program RAM keeps only the chip's.
        const size_t size = info.Format != HeaderFormat::Nes20
                                ? sizeof machine.SaveRam
                                : std::min<size_t>(info.PrgNvramSize, sizeof machine.SaveRam);
        return std::span<uint8_t>(machine.SaveRam, size);
    }
    if (!machine.BoardPrgRam.empty()) {
        const size_t size = sized ? info.PrgNvramSize : machine.BoardPrgRam.size();
        return std::span<uint8_t>(machine.BoardPrgRam)
            .first(std::min(size, machine.BoardPrgRam.size()));
    }
    const size_t size = sized ? std::min<size_t>(info.PrgNvramSize, sizeof machine.SaveRam)
                              : sizeof machine.SaveRam;
    return std::span<uint8_t>(machine.SaveRam, size);
}

// A start that ends early: nothing of this cartridge may linger, its battery data included.
void ReleaseCartridge(Machine& machine) {
    ClearPageTables(machine);
    ReleaseImages(machine);
    std::memset(machine.SaveRam, 0, sizeof machine.SaveRam);
}

std::string Quoted(const char* before, const std::string& name) {
    return before + ('"' + name + "\".");
}

}  // namespace

std::string BatteryFileName(const std::string& romFileName) {
    const size_t dot = romFileName.find('.');
    return (dot == std::string::npos ? std::string() : romFileName.substr(0, dot + 1)) + "sav";
}

bool PrepareCartridge(Machine& machine) {
    // The board's own memories first: the battery file may fill them.
    const BoardKind* board = FindBoard(machine);
    if (board != nullptr) SizeBoardMemories(machine, *board);
    if (machine.RomFlags & kBatteryBit) {
        machine.CpuPages[3] = machine.SaveRam;
        machine.Log("A backed memory has been found.");
        const std::string name = BatteryFileName(machine.RomFileName);
        try {
            if (FileExists(name)) {
                machine.Log(Quoted("Loading backed memory file ", name));
                InputFile file(name);
                const std::span<uint8_t> battery = BatteryMemory(machine);
                file.Read(battery.data(), battery.size());
                const std::span<uint8_t> chip = BatteryChipRam(machine);
                file.Read(chip.data(), chip.size());
            }
        } catch (const CartridgeFileError&) {
            // The start ends here: nothing of this cartridge may stay mapped half-started.
            ReleaseCartridge(machine);
            throw;
        }
    }
    machine.CpuPages[0] = machine.WorkRam;
    if (board != nullptr) {
        board->Setup(machine);
        return true;
    }

    ReleaseCartridge(machine);
    return false;
}

void DischargeCartridge(Machine& machine) {
    if (machine.RomFlags & kBatteryBit) {
        const std::string name = BatteryFileName(machine.RomFileName);
        machine.Log(Quoted("Saving backed memory file ", name));
        const std::span<uint8_t> battery = BatteryMemory(machine);
        const std::span<uint8_t> chip = BatteryChipRam(machine);
        if (chip.empty()) {
            ReplaceFile(name, battery.data(), battery.size());
        } else {
            std::vector<uint8_t> both(battery.begin(), battery.end());
            both.insert(both.end(), chip.begin(), chip.end());
            ReplaceFile(name, both.data(), both.size());
        }
    }
    std::memset(machine.VideoRam, 0, sizeof machine.VideoRam);
    std::memset(machine.SpriteRam, 0, sizeof machine.SpriteRam);
    std::memset(machine.SaveRam, 0, sizeof machine.SaveRam);
    std::memset(machine.WorkRam, 0, sizeof machine.WorkRam);
    ClearPageTables(machine);
    ReleaseImages(machine);
    machine.RomFileName.clear();
    if (machine.MidiOut) {
        if (machine.MidiOpen) machine.host.Midi().Close(*machine.MidiOut);
        machine.MidiOut.reset();
    }
    machine.MidiOpen = false;
    machine.host.RestoreDisplay();
    machine.Log("Cartridge discharged.");
}
