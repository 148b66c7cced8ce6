// iNES image loader.
#include <algorithm>
#include <cstring>
#include <string>

#include "cartridge/cartridge.h"
#include "cartridge/file_io.h"
#include "cartridge/mapper.h"
#include "machine/machine.h"

namespace {

std::string Counted(const char* before, int32_t value, const char* after) {
    return before + std::to_string(value) + after;
}

}  // namespace

bool LoadCartridge(Machine& machine, const std::filesystem::path& path) {
    machine.Log("");
    machine.RomFileName = path.filename().string();
    machine.Log("Loading Cartridge : \"" + machine.RomFileName + "\".");

    InputFile file(path);
    uint8_t header[16];
    const size_t headerRead = file.Read(header, sizeof header);
    std::copy_n(header, headerRead, machine.Header);
    // A file shorter than a header is refused rather than judged on an earlier image's bytes.
    if (headerRead < sizeof header || std::memcmp(machine.Header, "NES", 3) != 0) {
        machine.Log("Unsupported file format.");
        return false;
    }
    machine.Log("iNES file format found.");

    const uint8_t* h = machine.Header;
    machine.PrgCount = h[4];
    machine.ChrCount = h[5];
    machine.RomFlags = h[6];
    machine.MapperNumber = h[6] >> 4;
    machine.Log(Counted("[", machine.PrgCount, "] of PRG Rom"));
    machine.Log(Counted("[", machine.ChrCount, "] of CHR Ram"));
    machine.Log(
        Counted("Size of the cartridge : [", machine.PrgCount * 16 + machine.ChrCount * 8, " Kb]"));
    if (h[8] == 0) machine.MapperNumber |= h[7] & 0xF0;
    SetMirroring(machine, h[6] & 1);

    if (machine.PrgCount == 0) {
        machine.Log("Cartridge has no program ROM.");
        return false;
    }

    // Nothing may keep pointing into buffers about to be replaced.
    std::fill(std::begin(machine.CpuPages) + 4, std::end(machine.CpuPages), nullptr);
    std::fill(std::begin(machine.PpuPages), std::end(machine.PpuPages), nullptr);
    // The trainer bit is not honoured: trainer bytes are read as the start of program ROM.
    const size_t prgSize = static_cast<size_t>(machine.PrgCount) * 16384;
    const size_t chrSize = static_cast<size_t>(machine.ChrCount) * 8192;
    machine.PrgRom.assign(prgSize + 1, 0);
    machine.ChrRom.assign(chrSize + 1, 0);
    size_t bodyRead = file.Read(machine.PrgRom.data(), prgSize);
    if (bodyRead == prgSize) bodyRead += file.Read(machine.ChrRom.data(), chrSize);
    if (bodyRead < prgSize + chrSize) {
        machine.Log("Cartridge image is shorter than its header announces.");
    }
    return true;
}
