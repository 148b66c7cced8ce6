// Any bytes as a state file for one of our cartridges while it runs, then a few more frames.
// Byte 0: bits 0-2 pick the cartridge, bit 3 loads inside the message pump (else between two
// runs of the loop), bit 4 runs the console model (else the band model), bit 7 lays the
// remaining bytes over a real state of that cartridge in that model (from the offset in bytes
// 1-2, the model fields included) and seals it, so that the checks of the fields, the page
// tables, the model's own state and the run of the loaded machine are reached as well as the
// refusals of the header and checksum.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "cartridge/cartridge.h"
#include "cartridge/machine_state_file.h"
#include "fuzz/fuzz_host.h"

namespace {

const std::vector<std::filesystem::path>& Cartridges() {
    static const std::vector<std::filesystem::path> roms = [] {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::directory_iterator(ZORBEL_FUZZ_ROM_DIR)) {
            if (entry.path().extension() == ".nes") found.push_back(entry.path());
        }
        std::sort(found.begin(), found.end());
        // Battery files land in the current folder: a folder of our own.
        const auto folder = std::filesystem::temp_directory_path() / "zorbel-fuzz-state";
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
        return found;
    }();
    return roms;
}

class PumpHost : public FuzzHost {
public:
    std::function<void()> atPump;
    void PumpMessages() override {
        if (atPump) atPump();
        FuzzHost::PumpMessages();
    }
};

// The bytes to load: the input as it is, or laid over `base` and sealed.
std::vector<uint8_t> StateBytes(const Machine& machine, const std::vector<uint8_t>& base,
                                const uint8_t* data, size_t size) {
    if (!(data[0] & 0x80)) return {data + 3, data + size};
    std::vector<uint8_t> state = base;
    const size_t payload = state.size() - kMachineStateModelOffset - 8;
    const size_t at = kMachineStateModelOffset + (data[1] | data[2] << 8) % payload;
    const size_t count = std::min(size - 3, state.size() - 8 - at);
    std::copy_n(data + 3, count, state.begin() + static_cast<std::ptrdiff_t>(at));
    SealMachineState(machine, state);
    return state;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto& roms = Cartridges();
    if (size < 3 || roms.empty()) return 0;
    const bool inPump = data[0] & 0x08;
    const bool console = data[0] & 0x10;
    std::filesystem::remove("battery_test.sav");  // each input starts without one

    PumpHost host;
    auto machine = std::make_unique<Machine>(host);
    Machine& m = *machine;
    host.machine = &m;
    host.pad.seed = static_cast<uint32_t>(size);
    m.ModelKind = console ? MachineModelKind::Console : MachineModelKind::Bands;
    try {
        if (!BootCartridge(m, roms[data[0] % 8 % roms.size()])) return 0;

        int pumps = 0;
        std::vector<uint8_t> state;
        host.atPump = [&] {
            if (++pumps != 2) return;
            state = StateBytes(m, SaveMachineState(m), data, size);
            if (inPump) {
                LoadMachineState(m, state);
            } else {
                m.Running = false;
            }
        };
        host.framesLeft = 6;
        m.Running = true;
        RunMachine(m);
        if (!inPump) {
            // Between two runs of the loop, as the headless runner loads.
            LoadMachineState(m, state);
            host.framesLeft = 4;
            m.Running = true;
            RunMachine(m);
        }
        DischargeCartridge(m);
    } catch (const std::exception&) {
    }
    return 0;
}
