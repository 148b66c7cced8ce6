// Reset, the per-line budget, interrupt entry, deferred delivery and re-entry from LineTick.
#include <gtest/gtest.h>

#include <vector>

#include "test_bus.h"

namespace {

// The two handlers lie in different pages, so the PC alone tells which vector was used.
constexpr uint16_t kNmiHandler = 0x9000;
constexpr uint16_t kIrqHandler = 0xA000;

// Program space and both handlers filled with NOPs, vectors pointing at the handlers.
FlatBus NopBus() {
    FlatBus bus;
    // Stops at $F000, short of the vectors, and covers both handlers, so a run can continue in
    // NOPs of 2 cycles wherever it lands.
    for (uint32_t a = 0x8000; a < 0xF000; ++a) bus.Memory[a] = 0xEA;
    bus.PutWord(0xFFFA, kNmiHandler);
    bus.PutWord(0xFFFE, kIrqHandler);
    return bus;
}

// The fields start with values that differ from the expected ones, so one that reset forgets is
// noticed. LineBudget and SavedCyclesLeft are the exceptions: the first is the source for
// CyclesLeft, and the second must survive the reset.
TEST(CpuReset, LoadsPowerOnStateAndReadsTheVectorThroughBusRead) {
    FlatBus bus;
    bus.PutWord(0xFFFC, 0xC123);
    CpuState cpu{.A = 0x11,
                 .P = 0xFF,
                 .X = 0x22,
                 .Y = 0x33,
                 .S = 0x10,
                 .PC = 0x4444,
                 .LineBudget = 115,
                 .CyclesLeft = -5,
                 .PendingEvent = leIRQ,
                 .DeliverPending = true,
                 .SavedCyclesLeft = 77};
    bus.Logging = true;
    CpuReset(cpu, bus);

    EXPECT_EQ(cpu.A, 0);
    EXPECT_EQ(cpu.X, 0);
    EXPECT_EQ(cpu.Y, 0);
    EXPECT_EQ(cpu.P, 0x22);
    EXPECT_EQ(cpu.S, 0xFF);
    EXPECT_EQ(cpu.PC, 0xC123);
    EXPECT_EQ(cpu.CyclesLeft, 115);
    EXPECT_EQ(cpu.PendingEvent, leNone);
    EXPECT_FALSE(cpu.DeliverPending);
    EXPECT_EQ(cpu.SavedCyclesLeft, 77);
    EXPECT_EQ(bus.Log, (std::vector<Access>{{Via::Read, 0xFFFC, 0x23}, {Via::Read, 0xFFFD, 0xC1}}));
}

TEST(CpuRun, ReloadsTheBudgetAtEachLineEndAndResumesAfterStop) {
    FlatBus bus = NopBus();
    CpuState cpu = MakeCpu(0x8000);
    cpu.CyclesLeft = 3;
    bus.Watched = &cpu;
    // One answer lets the first tick carry on. The second tick finds the list used up and stops
    // the run.
    bus.Answers = {leNone};

    // Two NOPs (3 -> 1 -> -1) end the first line; the overrun is dropped, so the next line
    // holds 58 NOPs (115 -> -1), not 57.
    EXPECT_EQ(CpuRun(cpu, bus), 0x8002 + 58);
    EXPECT_EQ(bus.CyclesAtTick, (std::vector<int32_t>{-1, -1}));
    // The budget is reloaded before CpuRun returns, which is why the next call below gets a full
    // line.
    EXPECT_EQ(cpu.CyclesLeft, 115);
    EXPECT_EQ(cpu.PC, 0x8002 + 58);

    EXPECT_EQ(CpuRun(cpu, bus), 0x8002 + 116);  // a full line again, no reset
    EXPECT_EQ(bus.CyclesAtTick.size(), 3u);
}

// PC wraps in 16 bits, both for the operand fetch and for the final value: $FFFF + 2 = $0001.
TEST(CpuRun, InstructionAtTopOfMemoryTakesItsOperandFromZero) {
    FlatBus bus;
    bus.Memory[0xFFFF] = 0xA9;  // LDA #
    bus.Memory[0x0000] = 0x42;
    CpuState cpu = MakeCpu(0xFFFF);
    StepOne(cpu, bus);
    EXPECT_EQ(cpu.A, 0x42);
    EXPECT_EQ(cpu.PC, 0x0001);
}

// The first NOP takes the count from 1 to -1 and LineTick answers with an NMI. The budget must be
// reloaded before the entry is charged; the other way round, the 7 cycles would vanish with the
// dropped overrun and the handler would start at 115.
TEST(CpuRun, LineTickNmiIsChargedToTheNewLine) {
    FlatBus bus = NopBus();
    CpuState cpu = MakeCpu(0x8000, 0x2C);  // I and D set
    cpu.CyclesLeft = 1;
    bus.Watched = &cpu;
    bus.Answers = {leNMI};

    CpuRun(cpu, bus);
    EXPECT_EQ(bus.CyclesWhenFetched(kNmiHandler), 115 - 7);
    EXPECT_EQ(bus.Memory[0x01FF], 0x80);
    EXPECT_EQ(bus.Memory[0x01FE], 0x01);
    EXPECT_EQ(bus.Memory[0x01FD], 0x2C);
    EXPECT_EQ(cpu.S, 0xFC);
    EXPECT_EQ(cpu.P, 0x24);  // D cleared, I left as it was
}

// When taken is false, handler and pushedP are only fillers and are not compared.
struct EntryCase {
    const char* name;
    LineEvent event;
    uint8_t p;
    bool taken;
    uint16_t handler;
    uint8_t pushedP;
    uint8_t pAfter;
};

TEST(CpuInterrupt, EntersOnlyNmiOrUnmaskedIrq) {
    const EntryCase cases[] = {
        // B is cleared in the pushed copy only; D is cleared; only IRQ sets I.
        {.name = "NMI, I clear",
         .event = leNMI,
         .p = 0xB9,
         .taken = true,
         .handler = kNmiHandler,
         .pushedP = 0xA9,
         .pAfter = 0xB1},
        {.name = "NMI, I set",
         .event = leNMI,
         .p = 0x24,
         .taken = true,
         .handler = kNmiHandler,
         .pushedP = 0x24,
         .pAfter = 0x24},
        {.name = "IRQ, I clear",
         .event = leIRQ,
         .p = 0x29,
         .taken = true,
         .handler = kIrqHandler,
         .pushedP = 0x29,
         .pAfter = 0x25},
        {.name = "IRQ, I set",
         .event = leIRQ,
         .p = 0x24,
         .taken = false,
         .handler = 0,
         .pushedP = 0,
         .pAfter = 0x24},
        {.name = "none",
         .event = leNone,
         .p = 0x20,
         .taken = false,
         .handler = 0,
         .pushedP = 0,
         .pAfter = 0x20},
        {.name = "stop",
         .event = leStop,
         .p = 0x20,
         .taken = false,
         .handler = 0,
         .pushedP = 0,
         .pAfter = 0x20},
        {.name = "out of range",
         .event = static_cast<LineEvent>(9),
         .p = 0x20,
         .taken = false,
         .handler = 0,
         .pushedP = 0,
         .pAfter = 0x20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FlatBus bus = NopBus();
        // The two bytes of $8123 differ, so pushing them in the wrong order would show.
        CpuState cpu = MakeCpu(0x8123, c.p);
        bus.Logging = true;
        CpuInterrupt(cpu, bus, c.event);

        EXPECT_EQ(cpu.P, c.pAfter);
        if (!c.taken) {
            EXPECT_EQ(cpu.PC, 0x8123);
            EXPECT_EQ(cpu.S, 0xFF);
            EXPECT_EQ(cpu.CyclesLeft, 115);
            // An event that is not taken must not touch the bus at all, not even to read a vector.
            EXPECT_TRUE(bus.Log.empty());
            continue;
        }
        const uint16_t vector = c.event == leNMI ? 0xFFFA : 0xFFFE;
        EXPECT_EQ(cpu.PC, c.handler);
        EXPECT_EQ(cpu.S, 0xFC);
        EXPECT_EQ(cpu.CyclesLeft, 108);
        // Fixes the order as well as the values: PC high, PC low, P, then the vector's low and
        // high byte.
        EXPECT_EQ(bus.Log, (std::vector<Access>{
                               {Via::Write, 0x01FF, 0x81},
                               {Via::Write, 0x01FE, 0x23},
                               {Via::Write, 0x01FD, c.pushedP},
                               {Via::Read, vector, static_cast<uint8_t>(c.handler)},
                               {Via::Read, static_cast<uint16_t>(vector + 1),
                                static_cast<uint8_t>(c.handler >> 8)},
                           }));
    }
}

struct DeferredCase {
    const char* name;
    std::vector<uint8_t> code;  // at $8000, followed by NOPs
    uint8_t p;
    LineEvent pending;
    int32_t cycles;
    std::vector<uint8_t> stack;  // pulled bytes, the first at $0100 + S + 1 (S set to fit)
    int32_t handlerCycles;       // CyclesLeft at the handler's first fetch; -999: not entered
    uint16_t stackedPC;
};

TEST(CpuRun, DeferredDeliveryTakesThePendingEventAfterOneMoreInstruction) {
    // Must equal what CyclesWhenFetched gives for an address that was not fetched.
    constexpr int32_t kNever = -999;
    const DeferredCase cases[] = {
        {.name = "CLI then NOP",
         .code = {0x58},
         .p = 0x24,
         .pending = leIRQ,
         .cycles = 50,
         .stack = {},
         .handlerCycles = 50 - 2 - 2 - 7,
         .stackedPC = 0x8002},
        {.name = "PLP clearing I",
         .code = {0x28},
         .p = 0x24,
         .pending = leIRQ,
         .cycles = 50,
         .stack = {0x20},
         .handlerCycles = 50 - 4 - 2 - 7,
         .stackedPC = 0x8002},
        {.name = "CLI then a taken branch",
         .code = {0x58, 0xD0, 0x02},
         .p = 0x24,
         .pending = leIRQ,
         .cycles = 50,
         .stack = {},
         .handlerCycles = 50 - 2 - 3 - 7,
         .stackedPC = 0x8005},
        {.name = "CLI with a pending NMI",
         .code = {0x58},
         .p = 0x24,
         .pending = leNMI,
         .cycles = 50,
         .stack = {},
         .handlerCycles = 50 - 2 - 2 - 7,
         .stackedPC = 0x8002},
        {.name = "CLI, nothing pending",
         .code = {0x58},
         .p = 0x24,
         .pending = leNone,
         .cycles = 50,
         .stack = {},
         .handlerCycles = kNever,
         .stackedPC = 0},
        {.name = "CLI with I already clear",
         .code = {0x58},
         .p = 0x20,
         .pending = leIRQ,
         .cycles = 50,
         .stack = {},
         .handlerCycles = kNever,
         .stackedPC = 0},
        {.name = "PLP keeping I set",
         .code = {0x28},
         .p = 0x24,
         .pending = leIRQ,
         .cycles = 50,
         .stack = {0x24},
         .handlerCycles = kNever,
         .stackedPC = 0},
        {.name = "RTI never arms",
         .code = {0x40},
         .p = 0x24,
         .pending = leIRQ,
         .cycles = 50,
         .stack = {0x20, 0x10, 0x80},
         .handlerCycles = kNever,
         .stackedPC = 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FlatBus bus = NopBus();
        bus.Put(0x8000, c.code);
        CpuState cpu = MakeCpu(0x8000, c.p);
        // Places the bytes so that the last one sits at $01FF. Once they are pulled S is back at
        // $FF, so an interrupt entry pushes its return address at $01FF and $01FE, where the
        // checks below look.
        cpu.S = static_cast<uint8_t>(0xFF - c.stack.size());
        for (size_t i = 0; i < c.stack.size(); ++i) bus.Memory[0x0100 + cpu.S + 1 + i] = c.stack[i];
        cpu.PendingEvent = c.pending;
        cpu.CyclesLeft = c.cycles;
        bus.Watched = &cpu;

        CpuRun(cpu, bus);
        const uint16_t handler = c.pending == leNMI ? kNmiHandler : kIrqHandler;
        EXPECT_EQ(bus.CyclesWhenFetched(handler), c.handlerCycles);
        EXPECT_FALSE(cpu.DeliverPending);
        EXPECT_EQ(cpu.PendingEvent, c.pending);  // delivery does not clear it
        if (c.handlerCycles == kNever) {
            // Without an entry the NOPs simply run to the end of the line, where the first tick
            // stops the run.
            EXPECT_EQ(bus.CyclesAtTick.size(), 1u);
            continue;
        }
        EXPECT_EQ(bus.Memory[0x01FF], c.stackedPC >> 8);
        EXPECT_EQ(bus.Memory[0x01FE], c.stackedPC & 0xFF);
    }
}

// Delivery comes before the check for the end of the line, and the entry does not end the line by
// itself.
TEST(CpuRun, DeferredDeliveryWithTheLineSpentEndsItAfterTheHandlersFirstInstruction) {
    FlatBus bus = NopBus();
    bus.Memory[0x8000] = 0x58;  // CLI
    CpuState cpu = MakeCpu(0x8000, 0x24);
    cpu.PendingEvent = leIRQ;
    cpu.CyclesLeft = 3;
    bus.Watched = &cpu;

    // CLI leaves 1, the NOP -1; the IRQ is taken at once (-8), then one handler NOP (-10)
    // ends the line.
    EXPECT_EQ(CpuRun(cpu, bus), kIrqHandler + 1);
    EXPECT_EQ(bus.CyclesWhenFetched(kIrqHandler), -8);
    EXPECT_EQ(bus.CyclesAtTick, (std::vector<int32_t>{-10}));
}

// CpuRun must pick up the registers from cpu again after LineTick. Working copies kept across the
// call would undo the reset and carry on near $8001.
TEST(CpuRun, CarriesOnFromTheRecordAsACommandInsideLineTickLeftIt) {
    FlatBus bus = NopBus();
    bus.PutWord(0xFFFC, 0xC000);
    CpuState cpu = MakeCpu(0x8000, 0x24);
    cpu.CyclesLeft = 1;
    // Limits the reset to the first tick; the second must leave PC alone so that the return value
    // shows the 58 NOPs run from $C000.
    bool resetDone = false;
    bus.OnTick = [&] {
        if (resetDone) return;
        resetDone = true;
        // Gives reset something to clear, as checked at the end.
        cpu.A = 0x55;
        CpuReset(cpu, bus);  // the Reset command, run from the message pump
    };
    bus.Answers = {leNone};

    EXPECT_EQ(CpuRun(cpu, bus), 0xC000 + 58);
    EXPECT_EQ(cpu.A, 0);
}

}  // namespace
