// What single-instruction vectors cannot show: when the processor takes an interrupt (its poll
// points, the I flag's delays, branches, NMI taking over a BRK or IRQ sequence), the halting
// opcodes, reset and power-up. A scripted bus raises the lines at given cycles.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "console_cpu/console_cpu.h"

namespace {

constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();
constexpr uint16_t kProgram = 0x8000;
constexpr uint16_t kNmiHandler = 0x9000;
constexpr uint16_t kIrqHandler = 0xA000;
constexpr uint8_t kNop = 0xEA;
constexpr uint8_t kIrqOpen = 0x20;    // P with I clear
constexpr uint8_t kIrqMasked = 0x24;  // P with I set

struct BusCycle {
    uint16_t address;
    uint8_t value;
    bool write;
};

// A line asserted while from <= (cycles run so far) < until. The processor reads the lines after
// each cycle, so from = n means "seen asserted at the end of cycle n" (cycles count from 1).
struct LineWindow {
    uint64_t from = kNever;
    uint64_t until = kNever;
    bool At(uint64_t cycle) const { return cycle >= from && cycle < until; }
};

// 64 KB of NOPs with the three vectors set; records every cycle.
class ScriptBus {
public:
    std::array<uint8_t, 0x10000> Memory{};
    std::vector<BusCycle> Cycles;
    LineWindow Nmi, Irq;

    ScriptBus() {
        Memory.fill(kNop);
        SetWord(0xFFFA, kNmiHandler);
        SetWord(0xFFFC, kProgram);
        SetWord(0xFFFE, kIrqHandler);
    }
    void SetWord(uint16_t address, uint16_t value) {
        Memory[address] = static_cast<uint8_t>(value);
        Memory[static_cast<uint16_t>(address + 1)] = static_cast<uint8_t>(value >> 8);
    }
    uint8_t Read(uint16_t address) {
        Cycles.push_back({address, Memory[address], false});
        return Memory[address];
    }
    void Write(uint16_t address, uint8_t value) {
        Cycles.push_back({address, value, true});
        Memory[address] = value;
    }
    bool NmiLine() const { return Nmi.At(Cycles.size()); }
    bool IrqLine() const { return Irq.At(Cycles.size()); }
    // The read of cycle HeldRead (counted from 1) comes after a DMA's halt.
    uint64_t HeldRead = kNever;
    bool ReadWasHeld() const { return Cycles.size() == HeldRead; }
};

class ConsoleCpuTest : public ::testing::Test {
protected:
    ScriptBus bus;
    ConsoleCpu<ScriptBus> cpu{bus};

    // Puts the program at `start` and the registers as after a reset, S = $FD. A pull then reads
    // `stackedP` from $01FE and an RTI returns to $8100.
    void Start(std::vector<uint8_t> program, uint8_t p, uint16_t start = kProgram,
               uint8_t stackedP = kIrqOpen) {
        for (size_t i = 0; i < program.size(); ++i)
            bus.Memory[static_cast<uint16_t>(start + i)] = program[i];
        bus.Memory[0x01FE] = stackedP;
        bus.Memory[0x01FF] = 0x00;
        bus.Memory[0x0100] = 0x81;
        cpu.State = ConsoleCpuState{};
        cpu.State.PC = start;
        cpu.State.S = 0xFD;
        cpu.State.P = p;
    }

    // How many instructions ran before a handler was entered (-1: none within `limit` steps).
    struct Entry {
        int instructionsBefore;
        uint16_t handler;
    };
    Entry RunUntilHandler(int limit = 6) {
        for (int step = 0; step < limit; ++step) {
            cpu.Step();
            if (cpu.State.PC == kNmiHandler || cpu.State.PC == kIrqHandler)
                return {step, cpu.State.PC};
        }
        return {-1, 0};
    }
    uint8_t PushedP() const { return bus.Memory[0x0100 + ((cpu.State.S + 1) & 0xFF)]; }
    uint16_t PushedPC() const {
        return static_cast<uint16_t>(bus.Memory[0x0100 + ((cpu.State.S + 2) & 0xFF)] |
                                     bus.Memory[0x0100 + ((cpu.State.S + 3) & 0xFF)] << 8);
    }
};

struct TimingCase {
    const char* name;
    std::vector<uint8_t> program;
    uint8_t p;
    LineWindow irq;
    LineWindow nmi;
    int instructionsBefore;  // -1: never taken
    uint16_t handler;
    uint16_t start = kProgram;
    uint8_t stackedP = kIrqOpen;
};

// An instruction acts on the lines as they were at the end of its next to last cycle; CLI, SEI
// and PLP change I after that point, RTI before it; branches poll at their own points.
TEST_F(ConsoleCpuTest, InterruptsAreTakenAtThePollPoints) {
    const uint16_t pageEnd = 0x80F0;  // BCC +$20 from here lands on the next page
    const TimingCase cases[] = {
        {"CLI lets one more instruction run", {0x58}, kIrqMasked, {0}, {}, 2, kIrqHandler},
        {"SEI is still interrupted", {0x78}, kIrqOpen, {0}, {}, 1, kIrqHandler},
        {"PLP clearing I lets one more instruction run",
         {0x28},
         kIrqMasked,
         {0},
         {},
         2,
         kIrqHandler,
         kProgram,
         kIrqOpen},
        {"PLP setting I is still interrupted",
         {0x28},
         kIrqOpen,
         {0},
         {},
         1,
         kIrqHandler,
         kProgram,
         kIrqMasked},
        {"RTI clearing I is interrupted at once",
         {0x40},
         kIrqMasked,
         {0},
         {},
         1,
         kIrqHandler,
         kProgram,
         kIrqOpen},
        {"IRQ lowered before LDA's 3rd cycle ends",
         {0xAD, 0x34, 0x12},
         kIrqOpen,
         {1, 3},
         {},
         -1,
         0},
        {"IRQ seen only at the end of LDA's 3rd cycle",
         {0xAD, 0x34, 0x12},
         kIrqOpen,
         {3, 4},
         {},
         1,
         kIrqHandler},
        {"IRQ rising on LDA's last cycle waits",
         {0xAD, 0x34, 0x12},
         kIrqOpen,
         {4},
         {},
         2,
         kIrqHandler},
        {"IRQ masked by I", {0xAD, 0x34, 0x12}, kIrqMasked, {0}, {}, -1, 0},
        {"NMI rising on LDA's 3rd cycle", {0xAD, 0x34, 0x12}, kIrqMasked, {}, {3}, 1, kNmiHandler},
        {"NMI rising on LDA's last cycle waits",
         {0xAD, 0x34, 0x12},
         kIrqMasked,
         {},
         {4},
         2,
         kNmiHandler},
        {"NMI pulse of one cycle is kept",
         {0xAD, 0x34, 0x12},
         kIrqMasked,
         {},
         {1, 2},
         1,
         kNmiHandler},
        {"branch not taken, IRQ on its 1st cycle", {0xB0, 0x10}, kIrqOpen, {1}, {}, 1, kIrqHandler},
        {"branch not taken, IRQ on its last cycle waits",
         {0xB0, 0x10},
         kIrqOpen,
         {2},
         {},
         2,
         kIrqHandler},
        {"branch taken in page, IRQ on its 1st cycle",
         {0x90, 0x10},
         kIrqOpen,
         {1},
         {},
         1,
         kIrqHandler},
        {"branch taken in page ignores its 2nd cycle",
         {0x90, 0x10},
         kIrqOpen,
         {2},
         {},
         2,
         kIrqHandler},
        {"branch taken in page ignores an NMI on its 2nd cycle",
         {0x90, 0x10},
         kIrqOpen,
         {},
         {2},
         2,
         kNmiHandler},
        {"branch across a page polls its 3rd cycle",
         {0x90, 0x20},
         kIrqOpen,
         {3},
         {},
         1,
         kIrqHandler,
         pageEnd},
        {"branch across a page keeps its 1st cycle's poll",
         {0x90, 0x20},
         kIrqOpen,
         {1, 2},
         {},
         1,
         kIrqHandler,
         pageEnd},
        {"branch across a page does not poll its 2nd cycle",
         {0x90, 0x20},
         kIrqOpen,
         {2, 3},
         {},
         -1,
         0,
         pageEnd},
    };
    for (const TimingCase& c : cases) {
        SCOPED_TRACE(c.name);
        bus = ScriptBus{};
        bus.Irq = c.irq;
        bus.Nmi = c.nmi;
        Start(c.program, c.p, c.start, c.stackedP);
        const Entry entry = RunUntilHandler();
        EXPECT_EQ(entry.instructionsBefore, c.instructionsBefore);
        EXPECT_EQ(entry.handler, c.handler);
    }
}

TEST_F(ConsoleCpuTest, IrqSequencePushesPcAndPWithBClearAndSetsI) {
    bus.Irq = {0};
    Start({0x78}, kIrqOpen);  // SEI: taken right after it, with I already set in the copy
    ASSERT_EQ(RunUntilHandler().instructionsBefore, 1);
    EXPECT_EQ(PushedPC(), kProgram + 1);
    EXPECT_EQ(PushedP(), kIrqMasked);
    EXPECT_EQ(cpu.State.S, 0xFA);
    EXPECT_TRUE(cpu.State.P & console_cpu::kFlagI);
    // The interrupt sequence: two reads of PC, three pushes, the vector.
    const std::vector<BusCycle> sequence(bus.Cycles.end() - 7, bus.Cycles.end());
    EXPECT_EQ(sequence[0].address, kProgram + 1);
    EXPECT_EQ(sequence[1].address, kProgram + 1);
    EXPECT_TRUE(sequence[2].write && sequence[3].write && sequence[4].write);
    EXPECT_EQ(sequence[5].address, 0xFFFE);
    EXPECT_EQ(sequence[6].address, 0xFFFF);
}

// An NMI that rises by the end of the sequence's 4th cycle takes it over: the NMI vector, with
// the pushed P as the sequence had it (B set for BRK). Later, the sequence ends at its own vector
// and the NMI waits until one handler instruction has run.
TEST_F(ConsoleCpuTest, NmiTakesOverBrkUpToItsFourthCycle) {
    for (uint64_t cycle = 1; cycle <= 7; ++cycle) {
        SCOPED_TRACE(cycle);
        bus = ScriptBus{};
        bus.Nmi = {cycle};
        Start({0x00}, kIrqOpen);
        cpu.Step();
        const bool takenOver = cycle <= 4;
        EXPECT_EQ(cpu.State.PC, takenOver ? kNmiHandler : kIrqHandler);
        EXPECT_EQ(PushedP(), kIrqOpen | console_cpu::kFlagB);
        EXPECT_EQ(PushedPC(), kProgram + 2);
        cpu.Step();
        EXPECT_EQ(cpu.State.PC, (takenOver ? kNmiHandler : kIrqHandler) + 1);
        cpu.Step();
        EXPECT_EQ(cpu.State.PC, takenOver ? kNmiHandler + 2 : kNmiHandler);
    }
}

TEST_F(ConsoleCpuTest, NmiTakesOverAnIrqSequenceUpToItsFourthCycle) {
    for (uint64_t cycle = 1; cycle <= 7; ++cycle) {
        SCOPED_TRACE(cycle);
        bus = ScriptBus{};
        bus.Irq = {0};
        bus.Nmi = {2 + cycle};  // the NOP runs cycles 1 and 2, the IRQ sequence from cycle 3
        Start({kNop}, kIrqOpen);
        cpu.Step();
        cpu.Step();
        const bool takenOver = cycle <= 4;
        EXPECT_EQ(cpu.State.PC, takenOver ? kNmiHandler : kIrqHandler);
        EXPECT_EQ(PushedP(), kIrqOpen);
        EXPECT_EQ(PushedPC(), kProgram + 1);
        cpu.Step();
        EXPECT_EQ(cpu.State.PC, (takenOver ? kNmiHandler : kIrqHandler) + 1);
        cpu.Step();
        EXPECT_EQ(cpu.State.PC, takenOver ? kNmiHandler + 2 : kNmiHandler);
    }
}

TEST_F(ConsoleCpuTest, NmiLineHeldDownGivesOneNmi) {
    bus.Nmi = {1};
    Start({}, kIrqMasked);
    int entries = 0;
    for (int step = 0; step < 20; ++step) {
        cpu.Step();
        entries += cpu.State.PC == kNmiHandler;
    }
    EXPECT_EQ(entries, 1);
}

TEST_F(ConsoleCpuTest, HaltingOpcodesStopUntilReset) {
    const uint8_t halts[] = {0x02, 0x12, 0x22, 0x32, 0x42, 0x52,
                             0x62, 0x72, 0x92, 0xB2, 0xD2, 0xF2};
    for (const uint8_t opcode : halts) {
        SCOPED_TRACE(opcode);
        bus = ScriptBus{};
        bus.Irq = {0};
        bus.Nmi = {1};
        Start({opcode}, kIrqOpen);
        cpu.Step();
        EXPECT_TRUE(cpu.State.Halted);
        EXPECT_EQ(cpu.State.HaltOpcode, opcode);
        ASSERT_EQ(bus.Cycles.size(), 2u);
        for (int step = 0; step < 3; ++step) cpu.Step();
        ASSERT_EQ(bus.Cycles.size(), 5u);
        for (size_t i = 2; i < 5; ++i) {
            EXPECT_EQ(bus.Cycles[i].address, 0xFFFF);
            EXPECT_FALSE(bus.Cycles[i].write);
        }
        cpu.Reset();
        EXPECT_FALSE(cpu.State.Halted);
        EXPECT_EQ(cpu.State.PC, kProgram);
    }
}

// SHA, SHX, SHY, TAS: the value ANDed with the base's high byte + 1, which on a page crossing
// also becomes the address's high byte; a DMA halting the read before the write drops the AND.
TEST_F(ConsoleCpuTest, HighByteStoresAndTheirDmaCase) {
    struct Case {
        const char* name;
        std::vector<uint8_t> program;
        bool held;  // a DMA holds the read before the write
        uint16_t address;
        uint8_t value;
    };
    const Case cases[] = {
        {"SHY abs,X in its page", {0x9C, 0x00, 0x12}, false, 0x1205, 0x13},
        {"SHY abs,X held by a DMA", {0x9C, 0x00, 0x12}, true, 0x1205, 0xF7},
        {"SHX abs,Y crossing a page", {0x9E, 0xF0, 0x10}, false, 0x1110, 0x11},
        {"SHX abs,Y crossing, held", {0x9E, 0xF0, 0x10}, true, 0xF310, 0xF3},
        {"SHA abs,Y", {0x9F, 0x00, 0x32}, false, 0x3220, 0x33 & 0xF3 & 0xF7},
        {"SHA abs,Y held", {0x9F, 0x00, 0x32}, true, 0x3220, 0xF3 & 0xF7},
        {"TAS abs,Y", {0x9B, 0x00, 0x32}, false, 0x3220, 0x33 & 0xF3 & 0xF7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bus = ScriptBus{};
        Start(c.program, kIrqMasked);
        cpu.State.PC = kProgram;
        cpu.State.A = 0xF7;
        cpu.State.X = 0x05;
        cpu.State.Y = 0x20;
        if (c.program[0] == 0x9C) cpu.State.Y = 0xF7;
        if (c.program[0] == 0x9E) cpu.State.X = 0xF3;
        if (c.program[0] == 0x9F || c.program[0] == 0x9B) cpu.State.X = 0xF3;
        // The read before the write is the fourth cycle (the unfixed address).
        if (c.held) bus.HeldRead = 4;
        cpu.Step();
        ASSERT_EQ(bus.Cycles.size(), 5u);
        EXPECT_TRUE(bus.Cycles[4].write);
        EXPECT_EQ(bus.Cycles[4].address, c.address);
        EXPECT_EQ(bus.Cycles[4].value, c.value);
    }
}

TEST_F(ConsoleCpuTest, ResetReadsSevenCyclesAndTakesTheResetVector) {
    bus.SetWord(0xFFFC, 0xC123);
    Start({}, kIrqOpen);
    cpu.State.A = 0x11;
    cpu.Reset();
    EXPECT_EQ(cpu.State.PC, 0xC123);
    EXPECT_EQ(cpu.State.S, 0xFA);
    EXPECT_EQ(cpu.State.P, kIrqMasked);
    EXPECT_EQ(cpu.State.A, 0x11);
    ASSERT_EQ(bus.Cycles.size(), 7u);
    const uint16_t addresses[] = {kProgram, kProgram, 0x01FD, 0x01FC, 0x01FB, 0xFFFC, 0xFFFD};
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(bus.Cycles[i].address, addresses[i]) << "cycle " << i + 1;
        EXPECT_FALSE(bus.Cycles[i].write) << "cycle " << i + 1;
    }
}

TEST_F(ConsoleCpuTest, PowerOnClearsRegistersThenResets) {
    cpu.State.A = cpu.State.X = cpu.State.Y = 0x55;
    cpu.State.P = 0xFF;
    cpu.PowerOn();
    EXPECT_EQ(cpu.State.A, 0);
    EXPECT_EQ(cpu.State.X, 0);
    EXPECT_EQ(cpu.State.Y, 0);
    EXPECT_EQ(cpu.State.S, 0xFD);
    EXPECT_EQ(cpu.State.P, 0x34);
    EXPECT_EQ(cpu.State.PC, kProgram);
    EXPECT_EQ(bus.Cycles.size(), 7u);
}

}  // namespace
