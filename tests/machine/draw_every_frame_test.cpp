// Drawing every frame changes only the picture and how often it is presented: frame by frame,
// the rest of the machine must end up exactly as when one frame in three is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "cartridge/cartridge.h"
#include "tests/support/test_machine.h"

namespace {

struct Hasher {
    uint64_t value = 1469598103934665603ull;
    void Bytes(const void* data, size_t size) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i) value = (value ^ bytes[i]) * 1099511628211ull;
    }
    template <class T>
    void Add(const T& item) {
        Bytes(&item, sizeof item);
    }
};

// A page pointer as which memory it points into and where, so that two machines compare.
int64_t PageAt(const Machine& m, const uint8_t* page) {
    if (page == nullptr) return -1;
    const struct {
        const uint8_t* base;
        size_t size;
    } blocks[] = {
        {.base = m.PrgRom.data(), .size = m.PrgRom.size()},
        {.base = m.ChrRom.data(), .size = m.ChrRom.size()},
        {.base = m.VideoRam, .size = sizeof m.VideoRam},
        {.base = m.WorkRam, .size = sizeof m.WorkRam},
        {.base = m.SaveRam, .size = sizeof m.SaveRam},
    };
    for (size_t i = 0; i < std::size(blocks); ++i) {
        if (page >= blocks[i].base && page < blocks[i].base + blocks[i].size) {
            return static_cast<int64_t>(i << 32) + (page - blocks[i].base);
        }
    }
    return -2;  // outside the machine: fails the comparison unless both do it
}

// Everything in the machine but the picture, its colour tables, the band and skip counters and
// the run loop's memory epoch; with the log and the MIDI messages sent so far.
uint64_t MachineHash(const Machine& m, const TestHost& host) {
    Hasher h;
    const CpuState& c = m.Cpu;
    const int64_t scalars[] = {c.A,
                               c.P,
                               c.X,
                               c.Y,
                               c.S,
                               c.PC,
                               c.LineBudget,
                               c.CyclesLeft,
                               c.PendingEvent,
                               c.DeliverPending,
                               c.SavedCyclesLeft,
                               m.CyclesPerLine,
                               m.Sprite0Line,
                               m.CurrentLine,
                               m.MidiOpen,
                               m.Pad1State,
                               m.Pad2State,
                               m.Pad1Bit,
                               m.Pad2Bit,
                               m.ScrollChanged,
                               m.DummyRead,
                               m.ScrollToggle,
                               m.ScrollX,
                               m.ScrollY,
                               m.PendingScrollX,
                               m.PendingScrollY,
                               m.Running,
                               m.VramAddress,
                               m.PpuControl,
                               m.PpuMask,
                               m.PpuStatus,
                               m.SpriteAddress,
                               m.PrgCount,
                               m.ChrCount,
                               m.RomFlags,
                               m.MapperNumber,
                               m.Mirroring,
                               m.MirrorMask,
                               m.RunGeneration,
                               m.Mapper.LastPrgBank,
                               m.Mapper.Mmc1Shift,
                               m.Mapper.Mmc1ShiftCount,
                               m.Mapper.Mmc3Select,
                               m.Mapper.Mmc3ChrXor,
                               static_cast<int64_t>(host.logs.size()),
                               static_cast<int64_t>(host.midi.calls.size())};
    h.Add(scalars);
    for (const uint8_t* page : m.CpuPages) h.Add(PageAt(m, page));
    for (const uint8_t* page : m.PpuPages) h.Add(PageAt(m, page));
    h.Add(m.Mapper.MapperWrite);
    h.Add(m.Mapper.Mmc1Regs);
    h.Add(m.Mapper.Mapper18Banks);
    h.Add(m.MidiMessage);
    h.Add(m.ChannelLength);
    h.Add(m.WorkRam);
    h.Add(m.SaveRam);
    h.Add(m.VideoRam);
    h.Add(m.SpriteRam);
    h.Add(m.IoRegs);
    h.Add(m.ColorTable);
    h.Bytes(m.PrgRom.data(), m.PrgRom.size());
    h.Bytes(m.ChrRom.data(), m.ChrRom.size());
    for (const MidiCall& call : host.midi.calls) h.Add(call);
    return h.value;
}

struct FrameTrace {
    std::vector<uint64_t> hashes;  // at every message pump
    int pumps = 0;
    int presents = 0;
};

// 240 frames of a cartridge with both joypads' buttons changing every few frames.
FrameTrace RunCartridge(const std::filesystem::path& rom, bool drawEveryFrame) {
    TestHost host;
    auto machine = std::make_unique<Machine>(host);
    FrameTrace run;
    if (!LoadCartridge(*machine, rom) || !PrepareCartridge(*machine)) return run;
    machine->DrawEveryFrame = drawEveryFrame;
    host.onPump = [&] {
        run.hashes.push_back(MachineHash(*machine, host));
        host.input1 = static_cast<uint8_t>((host.pumps / 5) * 37);
        host.input2 = static_cast<uint8_t>((host.pumps / 7) * 91);
        if (host.pumps >= 240) machine->Running = false;
    };
    machine->ResetMachine();
    machine->Running = true;
    CpuRun(machine->Cpu, *machine);
    run.pumps = host.pumps;
    run.presents = host.presents;
    return run;
}

TEST(DrawEveryFrame, OurCartridgesRunAlikeWhetherOrNotEveryFrameIsDrawn) {
    std::vector<std::filesystem::path> roms;
    for (const auto& entry : std::filesystem::directory_iterator(ZORBEL_ROM_DIR)) {
        if (entry.path().extension() == ".nes") roms.push_back(entry.path());
    }
    ASSERT_TRUE(std::ranges::any_of(roms, [](const auto& p) { return p.stem() == "demo"; }))
        << "no demo in " << ZORBEL_ROM_DIR;
    // The battery cartridge looks for its file in the current folder: keep it empty.
    const auto cwd = std::filesystem::current_path();
    const auto scratch = std::filesystem::temp_directory_path() / "zorbel_draw_every_frame_test";
    std::filesystem::create_directories(scratch);
    std::filesystem::current_path(scratch);
    for (const auto& rom : roms) {
        SCOPED_TRACE(rom.filename().string());
        const FrameTrace third = RunCartridge(rom, false);
        const FrameTrace every = RunCartridge(rom, true);
        ASSERT_EQ(third.pumps, 240);
        ASSERT_EQ(every.hashes.size(), third.hashes.size());
        const auto differs = std::ranges::mismatch(every.hashes, third.hashes);
        EXPECT_EQ(differs.in1, every.hashes.end())
            << "first differs after pump " << (differs.in1 - every.hashes.begin()) + 1;
        // The frame ends at line 238, before the pump at line 240: as many of each.
        EXPECT_EQ(every.presents, every.pumps);
        EXPECT_EQ(third.presents, (third.pumps + 2) / 3);
    }
    std::filesystem::current_path(cwd);
}

}  // namespace
