// The machine's own run loop fetches straight from memory windows and skips the passes of a
// waiting loop that has reached a fixed point; a bus without windows gets the plain loop on
// the record. Frame by frame, both must leave the machine in exactly the same state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "cartridge/cartridge.h"
#include "tests/support/test_machine.h"

namespace {

static_assert(mf6502_detail::HasCodeWindows<Machine>);
static_assert(!mf6502_detail::HasCodeWindows<PlainBus>);

uint64_t Hash(const void* data, size_t size, uint64_t hash = 1469598103934665603ull) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

// Everything a frame leaves behind that the run loop could get wrong.
uint64_t StateHash(const Machine& m) {
    const CpuState& c = m.Cpu;
    const int32_t cpu[] = {c.A,
                           c.P,
                           c.X,
                           c.Y,
                           c.S,
                           c.PC,
                           c.CyclesLeft,
                           c.PendingEvent,
                           c.DeliverPending,
                           c.SavedCyclesLeft,
                           m.CurrentLine,
                           m.PpuStatus,
                           m.PpuControl,
                           m.VramAddress,
                           m.ScrollX,
                           m.ScrollY};
    uint64_t h = Hash(cpu, sizeof cpu);
    h = Hash(m.WorkRam, sizeof m.WorkRam, h);
    h = Hash(m.SaveRam, sizeof m.SaveRam, h);
    h = Hash(m.VideoRam, sizeof m.VideoRam, h);
    h = Hash(m.SpriteRam, sizeof m.SpriteRam, h);
    h = Hash(m.IoRegs, sizeof m.IoRegs, h);
    return Hash(m.FramePicture, sizeof m.FramePicture, h);
}

// The first message pump after which the two traces differ, or -1 (the last entry is the log's
// length).
int FirstDifference(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b) {
    const auto [i, j] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return i == a.end() && j == b.end() ? -1 : static_cast<int>(i - a.begin());
}

// Runs `frames` frames with buttons that change every few frames, and returns the state hash
// at every message pump, then the log's length.
template <class MakeBus>
std::vector<uint64_t> Trace(TestHost& host, Machine& machine, int frames, MakeBus makeBus) {
    std::vector<uint64_t> hashes;
    host.onPump = [&] {
        hashes.push_back(StateHash(machine));
        host.input1 = static_cast<uint8_t>((host.pumps / 5) * 37);
        if (host.pumps >= frames) machine.Running = false;
    };
    machine.ResetMachine();
    machine.Running = true;
    decltype(auto) bus = makeBus(machine);
    CpuRun(machine.Cpu, bus);
    hashes.push_back(host.logs.size());
    return hashes;
}

// The same on the machine itself (the windowed loop) or behind PlainBus (the loop on the record).
std::vector<uint64_t> TraceOn(bool windowed, TestHost& host, Machine& machine, int frames) {
    if (windowed) return Trace(host, machine, frames, [](Machine& m) -> Machine& { return m; });
    return Trace(host, machine, frames, [](Machine& m) { return PlainBus{m}; });
}

std::vector<uint64_t> TraceCartridge(const std::filesystem::path& rom, bool windowed) {
    TestHost host;
    auto machine = std::make_unique<Machine>(host);
    if (!LoadCartridge(*machine, rom) || !PrepareCartridge(*machine)) return {};
    return TraceOn(windowed, host, *machine, 240);
}

// Places bytes in the test machine's program ROM.
void Put(TestMachine& t, uint16_t address, std::initializer_list<uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), t.rom.begin() + (address - 0x8000));
}

// A program that `setup` lays into a test machine, run for 30 frames on both loops.
template <class Setup>
void ExpectProgramRunsAlike(Setup setup) {
    auto run = [&](bool windowed) {
        TestMachine t;
        setup(t);
        return TraceOn(windowed, t.host, t.machine, 30);
    };
    const auto plain = run(false);
    ASSERT_EQ(plain.size(), 31u);
    EXPECT_EQ(FirstDifference(run(true), plain), -1);
}

TEST(RunLoopEquivalence, OurCartridgesRunAlikeOnBothLoops) {
    std::vector<std::filesystem::path> roms;
    for (const auto& entry : std::filesystem::directory_iterator(ZORBEL_ROM_DIR)) {
        if (entry.path().extension() == ".nes") roms.push_back(entry.path());
    }
    ASSERT_FALSE(roms.empty()) << "no cartridges in " << ZORBEL_ROM_DIR;
    // The battery cartridge looks for its file in the current folder: keep it empty.
    const auto cwd = std::filesystem::current_path();
    const auto scratch = std::filesystem::temp_directory_path() / "zorbel_run_loop_test";
    std::filesystem::create_directories(scratch);
    std::filesystem::current_path(scratch);
    for (const auto& rom : roms) {
        SCOPED_TRACE(rom.filename().string());
        const auto plain = TraceCartridge(rom, false);
        ASSERT_FALSE(plain.empty());
        EXPECT_EQ(FirstDifference(TraceCartridge(rom, true), plain), -1);
    }
    std::filesystem::current_path(cwd);
}

// A program that straddles the end of a program ROM window with an instruction, branches
// back across that boundary, runs a loop in work RAM through its mirror at $0800, and waits
// for the interrupt in a fixed-point loop.
TEST(RunLoopEquivalence, WindowEdgesWorkRamAndWaitingLoopsRunAlike) {
    ExpectProgramRunsAlike([](TestMachine& t) {
        Put(t, 0x8000,
            {0xA9, 0x80, 0x8D, 0x00, 0x20,       // LDA #$80, STA $2000: NMI on
             0xA2, 0x00,                         // $8005: LDX #0
             0x4C, 0xF8, 0x9F});                 // JMP $9FF8
        Put(t, 0x9FF8, {0xE8,                    // INX
                        0x8E, 0x00, 0x02,        // STX $0200
                        0xEA, 0xEA, 0xEA,        // NOP x3
                        0xA9, 0x12,              // $9FFF: LDA #$12, across $A000
                        0x65, 0x10, 0x85, 0x10,  // ADC $10, STA $10
                        0xD0, 0xF1,              // BNE $9FF8, back across $A000
                        0xA9, 0x05, 0x85, 0x11,  // $A007: LDA #5, STA $11
                        0x4C, 0x00, 0x0B});      // JMP $0B00 (work RAM $0300)
        Put(t, 0xA010,
            {0xA5, 0x20, 0xC5, 0x20, 0xF0, 0xFC,  // LDA $20; CMP $20; BEQ -4
             0x4C, 0x05, 0x80});                  // JMP $8005
        Put(t, 0xA020, {0xE6, 0x20, 0x40});       // NMI: INC $20; RTI
        Put(t, 0xFFFA, {0x20, 0xA0, 0x00, 0x80, 0x20, 0xA0});
        const uint8_t ramLoop[] = {0xC6, 0x11, 0xD0, 0xFC,  // DEC $11; BNE $0B00
                                   0x4C, 0x10, 0xA0};       // JMP $A010
        std::copy(std::begin(ramLoop), std::end(ramLoop), t.machine.WorkRam + 0x300);
    });
}

// A program that waits for the sprite-0 flag by polling $2002 (those reads repeat themselves
// until the flag rises in the middle of the frame), then splits the scroll and counts passes of
// a timed loop until vertical blank: a wait that overshot the flag would change the count.
TEST(RunLoopEquivalence, StatusPollingRunsAlike) {
    ExpectProgramRunsAlike([](TestMachine& t) {
        Put(t, 0x8000, {0xA9, 0x00, 0x8D, 0x03, 0x20,        // LDA #0, STA $2003
                        0xA9, 0x50, 0x8D, 0x04, 0x20,        // LDA #$50, STA $2004: sprite 0 Y
                        0xA9, 0x10, 0x8D, 0x01, 0x20,        // LDA #$10, STA $2001: sprites on
                        0xA2, 0x00,                          // $800F: LDX #0
                        0x2C, 0x02, 0x20, 0x50, 0xFB,        // $8011: BIT $2002; BVC $8011
                        0xE6, 0x30, 0xA5, 0x30,              // INC $30, LDA $30
                        0x8D, 0x05, 0x20, 0x8D, 0x05, 0x20,  // STA $2005 twice
                        0xE8, 0x2C, 0x02, 0x20, 0x10, 0xFA,  // $8020: INX; BIT $2002; BPL $8020
                        0x86, 0x31,                          // STX $31
                        0x4C, 0x0F, 0x80});                  // JMP $800F
        Put(t, 0xFFFA, {0x00, 0x80, 0x00, 0x80, 0x00, 0x80});
    });
}

// A waiting loop at `top` that calls `where` (carry set when called from the other copy of the
// memory it runs in) and counts passes down in Y; once Y is zero the pass jumps to
// `otherTail`, the loop's tail in the other copy, whose next call leaves for `leave`. The pass
// through the jump ends with the same registers at the same byte as the passes before it, but
// at another processor address.
std::vector<uint8_t> CopyTellingLoop(uint16_t where, uint16_t otherTail, uint16_t leave) {
    auto lo = [](uint16_t a) { return static_cast<uint8_t>(a); };
    auto hi = [](uint16_t a) { return static_cast<uint8_t>(a >> 8); };
    return {
        0x20, lo(where),     hi(where),                        // +00: JSR where
        0xB0, 0x0D,                                            // +03: BCS +12
        0x98, 0xF0,          0x07,                             // +05: TYA; BEQ +0F
        0x88,                                                  // +08: DEY
        0xA9, 0x00,          0x18,          0xB8, 0x50, 0xF1,  // +09: LDA #0; CLC; CLV; BVC +00
        0x4C, lo(otherTail), hi(otherTail),                    // +0F: JMP otherTail
        0x4C, lo(leave),     hi(leave),                        // +12: JMP leave
    };
}

// One 16 KB program seen at both $8000 and $C000, with a copy-telling loop entered at $8100
// and another in work RAM entered through its mirror at $0B00 (leaving from the one at
// $1300). Between the loops the program reads the status port and the joypad; the interrupt
// counts frames. Taking two addresses that show the same byte for one place would charge the
// pass through the jump again and again, and the rounds counted at $0200 and $0201 would fall.
TEST(RunLoopEquivalence, LoopsInMirroredProgramAndWorkRamRunAlike) {
    ExpectProgramRunsAlike([](TestMachine& t) {
        t.machine.CpuPages[6] = t.machine.CpuPages[4];
        t.machine.CpuPages[7] = t.machine.CpuPages[5];
        Put(t, 0x8000,
            {0xA2, 0xFF, 0x9A,                // LDX #$FF; TXS
             0xA9, 0x80, 0x8D, 0x00, 0x20,    // LDA #$80; STA $2000: NMI on
             0xA0, 0x02, 0x4C, 0x00, 0x81});  // LDY #2; JMP $8100
        const auto romLoop = CopyTellingLoop(0x8180, 0xC109, 0x8140);
        std::copy(romLoop.begin(), romLoop.end(), t.rom.begin() + 0x100);
        Put(t, 0x8140, {0xEE, 0x00, 0x02,                                  // INC $0200
                        0xAD, 0x02, 0x20,                                  // LDA $2002
                        0xA9, 0x01, 0x8D, 0x16, 0x40,                      // LDA #1; STA $4016
                        0xA9, 0x00, 0x8D, 0x16, 0x40,                      // LDA #0; STA $4016
                        0xAD, 0x16, 0x40, 0xAD, 0x16, 0x40,                // LDA $4016 twice
                        0xA0, 0x02, 0x4C, 0x00, 0x0B});                    // LDY #2; JMP $0B00
        Put(t, 0x8160, {0xEE, 0x01, 0x02, 0xA0, 0x02, 0x4C, 0x00, 0x81});  // INC $0201; LDY #2;
                                                                           // JMP $8100
        Put(t, 0x8180, {0xBA, 0xBD, 0x02, 0x01, 0xC9, 0xC0, 0x60});        // TSX; LDA $0102,X;
                                                                           // CMP #$C0; RTS
        Put(t, 0x8188, {0xBA, 0xBD, 0x02, 0x01, 0xC9, 0x10, 0x60});        // the same, CMP #$10
        Put(t, 0x81A0, {0xE6, 0x20, 0x2C, 0x02, 0x20, 0x40});  // NMI: INC $20; BIT $2002;
                                                               // RTI
        Put(t, 0xBFFA, {0xA0, 0x81, 0x00, 0x80, 0xA0, 0x81});  // the vectors, seen at $FFFA
        const auto ramLoop = CopyTellingLoop(0x8188, 0x1309, 0x8160);
        std::copy(ramLoop.begin(), ramLoop.end(), t.machine.WorkRam + 0x300);
    });
}

}  // namespace
