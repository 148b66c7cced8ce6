// The windowed run loop against the loop on the record: random memory run as a program (every
// opcode, jumps and branches to anywhere including a window's last bytes, code that rewrites
// itself, decimal mode, interrupts and deferred delivery), line by line on both loops.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <tuple>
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

// A bus over `Memory` (FlatBus, WindowedBus or MirroredBus) that follows a script and records a
// hash of the record at every line end (the memory is compared at the end). With Quiet, it also
// answers the line ends that only move the line count through QuietLineTick, which the windowed
// loop takes without storing its registers.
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
    if constexpr (requires { bus.PortReads; }) outcome.memory.push_back(bus.PortReads);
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

// The same over memory seen at several addresses (a program at $8000 and $C000, work RAM four
// times over) with port reads that change what the next one answers: a place is a processor
// address, not the byte it shows, and every port read must happen on both loops alike.
TEST(WindowedRun, RandomProgramsOnMirroredMemoryRunAsOnTheRecord) {
    for (uint32_t seed = 1; seed <= 400; ++seed) {
        const Outcome want = RunProgram<ScriptedBus<MirroredBus<false>>>(seed);
        ExpectSame(RunProgram<ScriptedBus<MirroredBus<true>>>(seed), want, seed, true);
        ExpectSame(RunProgram<ScriptedBus<MirroredBus<true>, true>>(seed), want, seed, false);
        if (HasFailure()) break;
    }
}

// A bus that, like the machine at its sound registers, wants the cycle count at some writes
// (here the whole port area, so that random programs make many): the windowed loop hands it
// over (BusWriteTimed), the record loop keeps it on the record. Each such write adds the count,
// and the deferred delivery's parked count, to the trace.
template <class Memory>
struct TimedWriteBus : ScriptedBus<Memory> {
    void BusWriteTimed(uint16_t address, uint8_t value, int32_t budget) {
        TracedWrite(address, value, budget + 1);
    }
    void BusWrite(uint16_t address, uint8_t value) {
        TracedWrite(address, value, this->cpu->CyclesLeft);
    }
    void TracedWrite(uint16_t address, uint8_t value, int32_t cyclesLeft) {
        if (address >= 0x2000 && address < 0x6000) {
            uint64_t hash = Mix(1469598103934665603ull, address);
            hash = Mix(hash, static_cast<uint32_t>(cyclesLeft));
            if (this->cpu->DeliverPending)
                hash = Mix(hash, static_cast<uint32_t>(this->cpu->SavedCyclesLeft));
            this->script.trace.push_back(hash);
        }
        Memory::BusWrite(address, value);
    }
};

TEST(WindowedRun, WritesThatWantTheCycleCountSeeItAsOnTheRecord) {
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        const Outcome want = RunProgram<TimedWriteBus<FlatBus>>(seed);
        ExpectSame(RunProgram<TimedWriteBus<WindowedBus>>(seed), want, seed, true);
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

// A waiting loop entered at $8100 in a program seen at both $8000 and $C000. Its subroutine
// reads its own return address and tells the caller which copy called it. Y counts the passes
// down; once it is zero the pass jumps to the loop's tail in the $C000 copy, whose next call
// leaves the loop; a round is counted, and the loop is entered again at $8100. The passes before
// the jump and the one through it end with the same registers at the same byte, but at $8100
// and $C100: taken for one place, the pass would be charged over and over and the rounds of a
// line would be far fewer.
TEST(WindowedRun, AWaitingLoopTellsTheProgramCopiesApart) {
    auto run = [](auto bus) {
        const std::vector<uint8_t> loop = {
            0x20, 0x80, 0x81,  // $8100: JSR $8180: carry set when called from $C000-$FFFF
            0xB0, 0x0D,        //        BCS $8112
            0x98, 0xF0, 0x07,  //        TYA; BEQ $810F
            0x88,              //        DEY
            0xA9, 0x00,        // $8109: LDA #0
            0x18, 0xB8,        //        CLC; CLV
            0x50, 0xF1,        //        BVC $8100
            0x4C, 0x09, 0xC1,  // $810F: JMP $C109, the tail in the other copy
            0xEE, 0x00, 0x0A,  // $8112: INC $0A00 (work RAM $0200)
            0xAD, 0x02, 0x20,  //        LDA $2002, a port read
            0xA2, 0x03,        //        LDX #3
            0xCA, 0xD0, 0xFD,  // $8119: DEX; BNE $8119
            0xA0, 0x02,        //        LDY #2
            0x4C, 0x00, 0x81,  //        JMP $8100
        };
        const std::vector<uint8_t> where = {
            0xBA,              // $8180: TSX
            0xBD, 0x02, 0x01,  //        LDA $0102,X: the high byte of the return address
            0xC9, 0xC0,        //        CMP #$C0
            0x60,              //        RTS
        };
        for (size_t i = 0; i < loop.size(); ++i)
            bus.At(static_cast<uint16_t>(0x8100 + i)) = loop[i];
        for (size_t i = 0; i < where.size(); ++i)
            bus.At(static_cast<uint16_t>(0x8180 + i)) = where[i];
        CpuState cpu = MakeCpu(0x8100);
        cpu.Y = 2;
        bus.cpu = &cpu;
        bus.script.events.assign(40, leNone);
        CpuRun(cpu, bus);
        // The quiet line ends leave no trace.
        if constexpr (requires { bus.QuietLineTick(); }) bus.script.trace.clear();
        return std::tuple{bus.At(0x0200), bus.PortReads, cpu.PC, cpu.CyclesLeft, bus.script.trace};
    };
    auto want = run(ScriptedBus<MirroredBus<false>>{});
    EXPECT_GT(std::get<0>(want), 20);  // about two rounds every three lines
    EXPECT_EQ(run(ScriptedBus<MirroredBus<true>>{}), want);
    std::get<4>(want).clear();
    EXPECT_EQ(run(ScriptedBus<MirroredBus<true>, true>{}), want);
}
