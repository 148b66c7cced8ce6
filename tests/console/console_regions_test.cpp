// The console model as a PAL console and a Dendy: a program that waits for vertical blank and
// counts its NMIs shows each console's frame length in processor cycles and its NMIs a second,
// the frame's colours take $2001's emphasis bits as each console does, and a state records its
// console: one of another is refused with a clear reason.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cartridge/cartridge.h"
#include "cartridge/cartridge_start.h"
#include "cartridge/machine_state_file.h"
#include "console/console_machine.h"
#include "console_ppu/ntsc_palette.h"
#include "machine/machine.h"
#include "machine/machine_run.h"
#include "machine/memory_dump.h"

namespace {

// Notes the processor cycle at each frame's message pump; stops after a number of frames.
class CycleHost : public Host {
public:
    Machine* machine = nullptr;
    int framesLeft = 0;
    std::vector<uint64_t> frameCycles;
    void PumpMessages() override {
        frameCycles.push_back(static_cast<const ConsoleMachine&>(*machine->Model).Cycles());
        if (--framesLeft <= 0) machine->Running = false;
    }
};

// Waits for two vertical blanks, writes `mask` to $2001, turns the NMI on and loops; the NMI
// handler counts in $0010.
std::vector<uint8_t> NmiCounterImage(uint8_t mask) {
    std::vector<uint8_t> image = {'N', 'E', 'S', 0x1A, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> prg(0x4000, 0xEA);
    const std::vector<uint8_t> code = {
        0x78,                          // SEI
        0xA2, 0xFF, 0x9A,              // LDX #$FF, TXS
        0x2C, 0x02, 0x20,              // wait: BIT $2002
        0x10, 0xFB,                    // BPL wait
        0x2C, 0x02, 0x20,              // wait2: BIT $2002
        0x10, 0xFB,                    // BPL wait2
        0xA9, mask, 0x8D, 0x01, 0x20,  // LDA #mask, STA $2001
        0xA9, 0x80, 0x8D, 0x00, 0x20,  // LDA #$80, STA $2000: NMI on
        0x4C, 0x18, 0xC0,              // JMP to itself
    };
    std::copy(code.begin(), code.end(), prg.begin());
    const std::vector<uint8_t> nmi = {0xE6, 0x10, 0x40};  // $C100: INC $10, RTI
    std::copy(nmi.begin(), nmi.end(), prg.begin() + 0x100);
    const uint8_t vectors[6] = {0x00, 0xC1, 0x00, 0xC0, 0x00, 0xC0};  // NMI, reset, IRQ
    std::copy(std::begin(vectors), std::end(vectors), prg.end() - 6);
    image.insert(image.end(), prg.begin(), prg.end());
    return image;
}

struct RegionRun {
    CycleHost host;
    std::unique_ptr<Machine> machine = std::make_unique<Machine>(host);
    explicit RegionRun(RegionChoice region, uint8_t mask = 0x00) {
        host.machine = machine.get();
        machine->ModelKind = MachineModelKind::Console;
        machine->RegionSetting = region;
        machine->DrawEveryFrame = true;
        const std::vector<uint8_t> image = NmiCounterImage(mask);
        EXPECT_TRUE(LoadCartridgeImage(*machine, image, "nmi.nes"));
        EXPECT_TRUE(StartLoadedCartridge(*machine));
    }
    void Frames(int count) {
        host.framesLeft = count;
        machine->Running = true;
        RunMachine(*machine);
    }
};

struct RegionCase {
    RegionChoice Choice;
    ConsoleRegion Region;
    double CyclesPerFrame;  // 341 dots a line over the frame's lines, at 3 or 3.2 a cycle
    double ClockHz;         // the processor's clock
};

constexpr RegionCase kCases[] = {
    {RegionChoice::Ntsc, ConsoleRegion::Ntsc, 341.0 * 262 / 3, 21'477'272.0 / 12},
    {RegionChoice::Pal, ConsoleRegion::Pal, 341.0 * 312 / 3.2, 26'601'712.0 / 16},
    {RegionChoice::Dendy, ConsoleRegion::Dendy, 341.0 * 312 / 3, 26'601'712.0 / 15},
};

TEST(ConsoleRegions, FrameLengthInCyclesAndNmisPerSecond) {
    constexpr int kFrames = 60;
    for (const RegionCase& c : kCases) {
        SCOPED_TRACE(RegionName(c.Region));
        RegionRun run(c.Choice);
        EXPECT_EQ(run.machine->Region, c.Region);
        run.Frames(5);  // NMI on from the third frame
        const uint8_t nmisBefore = PeekProcessorMemory(*run.machine, 0x0010);
        run.Frames(kFrames);
        const std::vector<uint64_t>& at = run.host.frameCycles;
        ASSERT_EQ(at.size(), 5u + kFrames);
        // A frame ends after the instruction in which vertical blank began: a few cycles late.
        const double cycles = static_cast<double>(at.back() - at[4]);
        EXPECT_NEAR(cycles, kFrames * c.CyclesPerFrame, 8.0);
        EXPECT_EQ(static_cast<uint8_t>(PeekProcessorMemory(*run.machine, 0x0010) - nmisBefore),
                  kFrames);
        const double nmisPerSecond = kFrames * c.ClockHz / cycles;
        EXPECT_NEAR(nmisPerSecond, RegionFramesPerSecond(c.Region), 0.01);
    }
    EXPECT_NEAR(RegionFramesPerSecond(ConsoleRegion::Pal), 50.007, 0.001);
    EXPECT_NEAR(RegionFramesPerSecond(ConsoleRegion::Dendy), 50.007, 0.001);
}

TEST(ConsoleRegions, BandModelStaysNtscWhateverTheSetting) {
    RegionRun run(RegionChoice::Pal);
    EXPECT_EQ(run.machine->Region, ConsoleRegion::Pal);
    run.machine->ModelKind = MachineModelKind::Bands;
    ASSERT_TRUE(StartLoadedCartridge(*run.machine));
    EXPECT_EQ(run.machine->Region, ConsoleRegion::Ntsc);
    // Auto follows the cartridge, which asks for NTSC.
    run.machine->ModelKind = MachineModelKind::Console;
    run.machine->RegionSetting = RegionChoice::Auto;
    ASSERT_TRUE(StartLoadedCartridge(*run.machine));
    EXPECT_EQ(run.machine->Region, ConsoleRegion::Ntsc);
}

TEST(ConsoleRegions, PalAndDendySwapTheRedAndGreenEmphasisBits) {
    // Bit 5 of $2001: red on NTSC, green on the others (the colour table counts red as bit 0).
    // Greyscale (bit 0) goes through the colour table too: only the brightness bits count.
    const struct {
        RegionChoice Choice;
        uint8_t Mask;
        unsigned Emphasis;
        unsigned Kept;
    } cases[] = {{RegionChoice::Ntsc, 0x20, 1, 0x3F},
                 {RegionChoice::Pal, 0x20, 2, 0x3F},
                 {RegionChoice::Dendy, 0x20, 2, 0x3F},
                 {RegionChoice::Ntsc, 0x21, 1, 0x30}};
    for (const auto& c : cases) {
        RegionRun run(c.Choice, c.Mask);
        run.Frames(4);
        const NtscColors& colors = ConsoleColors();
        for (unsigned colour = 0; colour < 64; ++colour) {
            ASSERT_EQ(run.machine->ColorTable[colour], colors[c.Emphasis << 6 | (colour & c.Kept)])
                << RegionName(run.machine->Region) << " colour " << colour;
        }
    }
}

TEST(ConsoleRegions, AStateGoesBackOnlyIntoItsOwnConsole) {
    RegionRun pal(RegionChoice::Pal);
    pal.Frames(3);
    const std::vector<uint8_t> state = SaveMachineState(*pal.machine);
    EXPECT_TRUE(LoadMachineState(*pal.machine, state));
    for (const RegionChoice other : {RegionChoice::Ntsc, RegionChoice::Dendy}) {
        RegionRun run(other);
        run.Frames(3);
        const std::vector<uint8_t> before = SaveMachineState(*run.machine);
        const StateLoadResult result = LoadMachineState(*run.machine, state);
        EXPECT_EQ(result.status, StateLoadResult::Status::OtherRegion);
        EXPECT_EQ(result.reason, "State was saved in the PAL region");
        EXPECT_EQ(SaveMachineState(*run.machine), before);  // untouched
    }
}

}  // namespace
