// The windowed run loop against the loop on the record: random memory run as a program (every
// opcode, jumps and branches to anywhere including a window's last bytes, code that rewrites
// itself, decimal mode, interrupts and deferred delivery), line by line on both loops.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "test_bus.h"

namespace {

// What LineTick answers, line by line, and what the record looked like then.
struct Script {
    std::vector<LineEvent> events;
    size_t line = 0;
    std::vector<uint64_t> trace;
};

uint64_t Mix(uint64_t hash, uint64_t value) {
    return (hash ^ value) * 1099511628211ull;
}

// A bus over `Memory` (FlatBus or WindowedBus) that follows a script and records a hash of the
// record at every line end (the memory is compared at the end). With Quiet, it also answers the
// line ends that only move the line count through QuietLineTick, which the windowed loop takes
// without storing its registers.
template <class Memory, bool Quiet = false>
struct ScriptedBus : Memory {
    CpuState* cpu = nullptr;
    Script script;

    LineEvent LineTick() {
        uint64_t hash = 1469598103934665603ull;
        const int32_t record[] = {cpu->A, cpu->P,  cpu->X,          cpu->Y,
                                  cpu->S, cpu->PC, cpu->CyclesLeft, cpu->DeliverPending};
        for (int32_t v : record) hash = Mix(hash, static_cast<uint32_t>(v));
        script.trace.push_back(hash);
        const LineEvent event =
            script.line < script.events.size() ? script.events[script.line++] : leStop;
        // A pending event (set before the run) lets CLI and PLP arm the deferred delivery;
        // it is cleared at the first line end, since a chain of deliveries that arm the next
        // never reaches a line end.
        cpu->PendingEvent = leNone;
        return event;
    }
    bool QuietLineTick() requires Quiet {
        if (script.line >= script.events.size() || script.events[script.line] != leNone ||
            cpu->PendingEvent != leNone || script.line % 3 == 0) {
            return false;
        }
        ++script.line;
        return true;
    }
};

struct Outcome {
    CpuState cpu;
    std::vector<uint8_t> memory;
    std::vector<uint64_t> trace;
};

template <class Bus>
Outcome RunProgram(uint32_t seed) {
    std::mt19937 random(seed);
    Bus bus;
    for (uint32_t a = 0; a < 0x10000; ++a) {
        bus.At(static_cast<uint16_t>(a)) = static_cast<uint8_t>(random());
    }
    CpuState cpu{};
    cpu.A = static_cast<uint8_t>(random());
    cpu.X = static_cast<uint8_t>(random());
    cpu.Y = static_cast<uint8_t>(random());
    cpu.S = static_cast<uint8_t>(random());
    cpu.P = static_cast<uint8_t>(random() | kFlag5);
    cpu.PC = static_cast<uint16_t>(random());
    // Start near a window's end now and then.
    if (seed % 4 == 0) cpu.PC = static_cast<uint16_t>((cpu.PC | 0x1FFF) - seed % 3);
    cpu.LineBudget = 115;
    cpu.CyclesLeft = 115;
    cpu.PendingEvent = static_cast<LineEvent>(seed % 3);
    for (int line = 0; line < 60; ++line) {
        const uint32_t pick = random() % 16;
        bus.script.events.push_back(pick == 0 ? leNMI : pick == 1 ? leIRQ : leNone);
    }
    bus.cpu = &cpu;
    CpuRun(cpu, bus);
    Outcome outcome{cpu, {}, bus.script.trace};
    for (uint32_t a = 0; a < 0x10000; ++a)
        outcome.memory.push_back(bus.At(static_cast<uint16_t>(a)));
    return outcome;
}

void ExpectSame(const Outcome& got, const Outcome& want, uint32_t seed, bool compareTrace) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    EXPECT_EQ(got.cpu.A, want.cpu.A);
    EXPECT_EQ(got.cpu.P, want.cpu.P);
    EXPECT_EQ(got.cpu.X, want.cpu.X);
    EXPECT_EQ(got.cpu.Y, want.cpu.Y);
    EXPECT_EQ(got.cpu.S, want.cpu.S);
    EXPECT_EQ(got.cpu.PC, want.cpu.PC);
    EXPECT_EQ(got.cpu.CyclesLeft, want.cpu.CyclesLeft);
    EXPECT_EQ(got.cpu.DeliverPending, want.cpu.DeliverPending);
    EXPECT_TRUE(got.memory == want.memory);
    if (compareTrace) {
        EXPECT_TRUE(got.trace == want.trace);
    }
}

TEST(WindowedRun, RandomProgramsRunAsOnTheRecord) {
    static_assert(!mf6502_detail::HasCodeWindows<ScriptedBus<FlatBus>>);
    static_assert(mf6502_detail::HasCodeWindows<ScriptedBus<WindowedBus>>);
    for (uint32_t seed = 1; seed <= 400; ++seed) {
        const Outcome want = RunProgram<ScriptedBus<FlatBus>>(seed);
        ExpectSame(RunProgram<ScriptedBus<WindowedBus>>(seed), want, seed, true);
        ExpectSame(RunProgram<ScriptedBus<WindowedBus, true>>(seed), want, seed, false);
        if (HasFailure()) break;
    }
}

}  // namespace

// A loop that counts in a stack slot (pull, add one, push back) and ends its pass with the same
// registers: its state is not a fixed point, since the slot changes, so every pass must run.
// Once the count reaches 16 the loop counts X up as well.
TEST(WindowedRun, ALoopCountingOnTheStackRunsEveryPass) {
    auto run = [](auto bus) {
        const std::vector<uint8_t> program = {
            0xA2, 0x00,        // $8000: LDX #0
            0x68,              // $8002: PLA
            0x18, 0x69, 0x01,  //        CLC; ADC #1
            0x48,              //        PHA
            0xC9, 0x10,        //        CMP #16
            0xD0, 0x01,        //        BNE +1
            0xE8,              //        INX
            0xA9, 0x00,        //        LDA #0
            0x18, 0xB8,        //        CLC; CLV
            0x50, 0xF0,        //        BVC $8002
        };
        for (size_t i = 0; i < program.size(); ++i) {
            bus.At(static_cast<uint16_t>(0x8000 + i)) = program[i];
        }
        CpuState cpu = MakeCpu(0x8000);
        cpu.S = 0xFE;  // the slot is $01FF, holding 0
        bus.cpu = &cpu;
        bus.script.events.assign(4, leNone);
        CpuRun(cpu, bus);
        return std::pair{cpu.X, bus.At(0x01FF)};
    };
    const auto want = run(ScriptedBus<FlatBus>{});
    EXPECT_EQ(want.first, 1);    // the pass that reached 16 counted
    EXPECT_GT(want.second, 20);  // and more passes ran after it
    EXPECT_EQ(run(ScriptedBus<WindowedBus>{}), want);
}
