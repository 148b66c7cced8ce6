#include "machine/memory_dump.h"

#include "machine/machine.h"
#include "machine/machine_model.h"

namespace {

// The band model's picture memory. Its name tables hold every mirror already (each write is
// stored twice), and its palette sits at $3F00-$3F1F of VideoRam.
uint8_t BandPictureByte(const Machine& m, uint16_t address) {
    if (address < 0x2000) {
        const uint8_t* page = m.PpuPages[address >> 10];
        return page ? page[address & 0x3FF] : 0;
    }
    if (address < 0x3F00) return m.VideoRam[0x2000 + (address & 0x0FFF)];
    return m.VideoRam[0x3F00 + (address & 0x1F)];
}

}  // namespace

uint8_t PeekProcessorMemory(const Machine& m, uint16_t address) {
    if (address < 0x2000) return m.WorkRam[address & 0x7FF];
    if (address < 0x6000) return 0;
    if (address < 0x8000) return m.SaveRam[address & 0x1FFF];
    const uint8_t* page = m.CpuPages[address >> 13];
    return page ? page[address & 0x1FFF] : 0;
}

std::vector<uint8_t> MemoryDump(const Machine& machine) {
    std::vector<uint8_t> dump(kDumpProcessorBytes + kDumpPictureBytes);
    const MachineModel* model = machine.Model.get();
    for (size_t a = 0; a < kDumpProcessorBytes; ++a) {
        const auto address = static_cast<uint16_t>(a);
        dump[a] = PeekProcessorMemory(machine, address);
    }
    for (size_t a = 0; a < kDumpPictureBytes; ++a) {
        const auto address = static_cast<uint16_t>(a);
        dump[kDumpProcessorBytes + a] =
            model ? model->PeekPicture(address) : BandPictureByte(machine, address);
    }
    return dump;
}
