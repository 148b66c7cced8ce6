// Opcode effects: arithmetic and flags, decimal mode, the B bit on the stack, address-mode
// wraps with the access routine each byte goes through, cycle charges and the no-op opcodes.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "test_bus.h"

namespace {

using Poke = std::pair<uint16_t, uint8_t>;

struct Regs {
    uint8_t A = 0, X = 0, Y = 0, P = 0x20, S = 0xFF;
};

std::string Show(const Regs& r, uint16_t pc) {
    char text[64];
    std::snprintf(text, sizeof text, "A=%02X X=%02X Y=%02X P=%02X S=%02X PC=%04X", r.A, r.X, r.Y,
                  r.P, r.S, pc);
    return text;
}

constexpr uint16_t kBrkHandler = 0x9000;

// Lays down code at $8000 (BRK vector at $9000), loads the registers and runs one instruction.
CpuState StepFrom(FlatBus& bus, const std::vector<uint8_t>& code, const Regs& in,
                  const std::vector<Poke>& memory, int32_t* cycles = nullptr) {
    bus.Put(0x8000, code);
    bus.PutWord(0xFFFE, kBrkHandler);
    for (auto [address, value] : memory) bus.Memory[address] = value;
    CpuState cpu = MakeCpu(0x8000, in.P);
    cpu.A = in.A;
    cpu.X = in.X;
    cpu.Y = in.Y;
    cpu.S = in.S;
    const int32_t used = StepOne(cpu, bus);
    if (cycles) *cycles = used;
    return cpu;
}

struct StepCase {
    const char* name;
    std::vector<uint8_t> code;
    Regs in;
    std::vector<Poke> memory;
    Regs out;
    uint16_t pc;
    std::vector<Poke> memoryOut;
};

void RunSteps(const std::vector<StepCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FlatBus bus;
        const CpuState cpu = StepFrom(bus, c.code, c.in, c.memory);
        EXPECT_EQ(Show({cpu.A, cpu.X, cpu.Y, cpu.P, cpu.S}, cpu.PC), Show(c.out, c.pc));
        for (auto [address, value] : c.memoryOut)
            EXPECT_EQ(bus.Memory[address], value) << "at $" << std::hex << address;
    }
}

TEST(Instructions, BinaryArithmeticCompareAndBit) {
    RunSteps({
        {"ADC signed overflow", {0x69, 0x01}, {.A = 0x7F}, {}, {.A = 0x80, .P = 0xE0}, 0x8002, {}},
        {"ADC carry out to zero",
         {0x69, 0x01},
         {.A = 0xFF},
         {},
         {.A = 0x00, .P = 0x23},
         0x8002,
         {}},
        {"ADC two negatives", {0x69, 0xFF}, {.A = 0x80}, {}, {.A = 0x7F, .P = 0x61}, 0x8002, {}},
        {"ADC carry in; V replaced, B and I kept",
         {0x69, 0x01},
         {.A = 0x01, .P = 0x75},
         {},
         {.A = 0x03, .P = 0x34},
         0x8002,
         {}},
        {"SBC signed overflow",
         {0xE9, 0x01},
         {.A = 0x80, .P = 0x21},
         {},
         {.A = 0x7F, .P = 0x61},
         0x8002,
         {}},
        {"SBC borrow out",
         {0xE9, 0x01},
         {.A = 0x00, .P = 0x21},
         {},
         {.A = 0xFF, .P = 0xA0},
         0x8002,
         {}},
        {"SBC borrow in",
         {0xE9, 0x05},
         {.A = 0x05, .P = 0x20},
         {},
         {.A = 0xFF, .P = 0xA0},
         0x8002,
         {}},
        {"SBC equal", {0xE9, 0x05}, {.A = 0x05, .P = 0x21}, {}, {.A = 0x00, .P = 0x23}, 0x8002, {}},
        {"CMP equal sets Z and C, clears N",
         {0xC9, 0x40},
         {.A = 0x40, .P = 0xA0},
         {},
         {.A = 0x40, .P = 0x23},
         0x8002,
         {}},
        {"CMP below", {0xC9, 0x20}, {.A = 0x10, .P = 0x21}, {}, {.A = 0x10, .P = 0xA0}, 0x8002, {}},
        {"CPX below", {0xE0, 0x06}, {.X = 0x05}, {}, {.X = 0x05, .P = 0xA0}, 0x8002, {}},
        {"CPY above, negative difference",
         {0xC0, 0x00},
         {.Y = 0x80},
         {},
         {.Y = 0x80, .P = 0xA1},
         0x8002,
         {}},
        {"BIT copies N and V, Z from the AND",
         {0x24, 0x10},
         {.A = 0x3F, .P = 0x21},
         {{0x0010, 0xC0}},
         {.A = 0x3F, .P = 0xE3},
         0x8002,
         {}},
        {"BIT clears N V Z",
         {0x24, 0x10},
         {.A = 0x01, .P = 0xE2},
         {{0x0010, 0x01}},
         {.A = 0x01, .P = 0x20},
         0x8002,
         {}},
    });
}

TEST(Instructions, ShiftsIncrementsAndTransfers) {
    RunSteps({
        {"ASL A", {0x0A}, {.A = 0x81}, {}, {.A = 0x02, .P = 0x21}, 0x8001, {}},
        {"LSR A to zero", {0x4A}, {.A = 0x01}, {}, {.A = 0x00, .P = 0x23}, 0x8001, {}},
        {"ROL A carry in and out",
         {0x2A},
         {.A = 0x80, .P = 0x21},
         {},
         {.A = 0x01, .P = 0x21},
         0x8001,
         {}},
        {"ROR A carry into bit 7",
         {0x6A},
         {.A = 0x01, .P = 0x21},
         {},
         {.A = 0x80, .P = 0xA1},
         0x8001,
         {}},
        {"ROR zp", {0x66, 0x10}, {}, {{0x0010, 0x02}}, {}, 0x8002, {{0x0010, 0x01}}},
        {"INC zp wraps, keeps C and V",
         {0xE6, 0x10},
         {.P = 0x61},
         {{0x0010, 0xFF}},
         {.P = 0x63},
         0x8002,
         {{0x0010, 0x00}}},
        {"DEC abs,X wraps in 16 bits",
         {0xDE, 0xFF, 0xFF},
         {.X = 0x02},
         {{0x0001, 0x00}},
         {.X = 0x02, .P = 0xA0},
         0x8003,
         {{0x0001, 0xFF}}},
        {"DEX to $FF", {0xCA}, {}, {}, {.X = 0xFF, .P = 0xA0}, 0x8001, {}},
        {"INY to $80", {0xC8}, {.Y = 0x7F}, {}, {.Y = 0x80, .P = 0xA0}, 0x8001, {}},
        {"TSX of $00 sets Z",
         {0xBA},
         {.X = 0x11, .S = 0x00},
         {},
         {.X = 0x00, .P = 0x22, .S = 0x00},
         0x8001,
         {}},
        {"TSX of $80 sets N",
         {0xBA},
         {.S = 0x80},
         {},
         {.X = 0x80, .P = 0xA0, .S = 0x80},
         0x8001,
         {}},
        {"TXS sets no flag",
         {0x9A},
         {.X = 0x00, .S = 0x40},
         {},
         {.X = 0x00, .S = 0x00},
         0x8001,
         {}},
    });
}

TEST(Instructions, BFlagAndBit5OnTheStack) {
    RunSteps({
        {"PHP pushes P as held",
         {0x08},
         {.P = 0x22},
         {},
         {.P = 0x22, .S = 0xFE},
         0x8001,
         {{0x01FF, 0x22}}},
        {"BRK pushes P with B, sets I, clears D",
         {0x00, 0xEE},
         {.P = 0x2A},
         {},
         {.P = 0x26, .S = 0xFC},
         kBrkHandler,
         {{0x01FF, 0x80}, {0x01FE, 0x02}, {0x01FD, 0x3A}}},
        {"BRK runs with I set",
         {0x00},
         {.P = 0x24},
         {},
         {.P = 0x24, .S = 0xFC},
         kBrkHandler,
         {{0x01FD, 0x34}}},
        {"PLP of $00", {0x28}, {.P = 0xFF, .S = 0xFE}, {{0x01FF, 0x00}}, {.P = 0x20}, 0x8001, {}},
        {"PLP takes B from the stack",
         {0x28},
         {.S = 0xFE},
         {{0x01FF, 0xDF}},
         {.P = 0xFF},
         0x8001,
         {}},
        {"RTI: P with B, PC not advanced",
         {0x40},
         {.S = 0xFC},
         {{0x01FD, 0x10}, {0x01FE, 0x34}, {0x01FF, 0x12}},
         {.P = 0x30},
         0x1234,
         {}},
        {"RTS returns past the address",
         {0x60},
         {.S = 0xFD},
         {{0x01FE, 0x33}, {0x01FF, 0x12}},
         {},
         0x1234,
         {}},
        {"JSR pushes the address of its last byte",
         {0x20, 0x00, 0x90},
         {},
         {},
         {.S = 0xFD},
         0x9000,
         {{0x01FF, 0x80}, {0x01FE, 0x02}}},
        {"PHA with S = $00 wraps into page 1",
         {0x48},
         {.A = 0x77, .S = 0x00},
         {},
         {.A = 0x77, .S = 0xFF},
         0x8001,
         {{0x0100, 0x77}}},
        {"PLA with S = $FF wraps to $0100",
         {0x68},
         {.S = 0xFF},
         {{0x0100, 0x80}},
         {.A = 0x80, .P = 0xA0, .S = 0x00},
         0x8001,
         {}},
        {"JMP ($10FF) takes its high byte from $1100",
         {0x6C, 0xFF, 0x10},
         {},
         {{0x10FF, 0x34}, {0x1100, 0x12}, {0x1000, 0x56}},
         {},
         0x1234,
         {}},
    });
}

TEST(Instructions, RtiAfterBrkKeepsBSoALaterPhpPushesIt) {
    FlatBus bus;
    bus.Put(0x8000, {0x00, 0xEA, 0x08});  // BRK, padding, PHP
    bus.Memory[kBrkHandler] = 0x40;       // RTI
    bus.PutWord(0xFFFE, kBrkHandler);
    CpuState cpu = MakeCpu(0x8000, 0x22);
    StepOne(cpu, bus);
    StepOne(cpu, bus);
    EXPECT_EQ(cpu.PC, 0x8002);
    EXPECT_EQ(cpu.P, 0x32);
    StepOne(cpu, bus);
    EXPECT_EQ(bus.Memory[0x01FF], 0x32);
}

struct DecimalCase {
    uint8_t opcode;  // $69 ADC # or $E9 SBC #
    uint8_t a, m, carryIn, result, carryOut;
};

TEST(Instructions, DecimalAdcSbcChangeOnlyAAndCarry) {
    const DecimalCase cases[] = {
        {0x69, 0x08, 0x08, 0, 0x16, 0}, {0x69, 0x99, 0x01, 0, 0x00, 1},
        {0x69, 0x45, 0x54, 1, 0x00, 1}, {0x69, 0x90, 0x90, 0, 0x80, 1},
        {0x69, 0x0F, 0x01, 0, 0x16, 0},  // not decimal digits: the same steps
        {0xE9, 0x50, 0x01, 1, 0x49, 1}, {0xE9, 0x00, 0x01, 1, 0x99, 0},
        {0xE9, 0x46, 0x12, 1, 0x34, 1}, {0xE9, 0x40, 0x13, 0, 0x26, 1},
    };
    for (const auto& c : cases) {
        for (int nvz : {0x00, 0xC2}) {
            SCOPED_TRACE(testing::Message()
                         << std::hex << (c.opcode == 0x69 ? "ADC " : "SBC ") << int{c.a} << ", "
                         << int{c.m} << " C=" << int{c.carryIn} << " NVZ=" << int{nvz});
            FlatBus bus;
            const Regs in{.A = c.a, .P = static_cast<uint8_t>(0x28 | nvz | c.carryIn)};
            const CpuState cpu = StepFrom(bus, {c.opcode, c.m}, in, {});
            EXPECT_EQ(cpu.A, c.result);
            EXPECT_EQ(cpu.P, 0x28 | nvz | c.carryOut);
        }
    }
}

struct AccessCase {
    const char* name;
    std::vector<uint8_t> code;
    Regs in;
    std::vector<Poke> memory;
    std::vector<std::pair<Via, uint16_t>> accesses;
};

TEST(Instructions, AddressWrapsAndTheRoutineEachAccessUses) {
    constexpr Via F = Via::Fetch, R = Via::Read, W = Via::Write;
    const AccessCase cases[] = {
        {"LDA #", {0xA9, 0x01}, {}, {}, {{F, 0x8000}, {F, 0x8001}}},
        {"LDA ($FF),Y: pointer from $00FF and $0100",
         {0xB1, 0xFF},
         {.Y = 0},
         {{0x00FF, 0x34}, {0x0100, 0x12}},
         {{F, 0x8000}, {F, 0x8001}, {F, 0x00FF}, {F, 0x0100}, {R, 0x1234}}},
        {"LDA ($FE,X) X=1: pointer from $00FF and $0100",
         {0xA1, 0xFE},
         {.X = 1},
         {{0x00FF, 0x34}, {0x0100, 0x12}},
         {{F, 0x8000}, {F, 0x8001}, {F, 0x00FF}, {F, 0x0100}, {R, 0x1234}}},
        {"LDA ($FE,X) X=2: pointer wraps to $0000",
         {0xA1, 0xFE},
         {.X = 2},
         {{0x0000, 0x78}, {0x0001, 0x56}},
         {{F, 0x8000}, {F, 0x8001}, {F, 0x0000}, {F, 0x0001}, {R, 0x5678}}},
        {"LDA ($10),Y wraps past $FFFF",
         {0xB1, 0x10},
         {.Y = 2},
         {{0x0010, 0xFF}, {0x0011, 0xFF}},
         {{F, 0x8000}, {F, 0x8001}, {F, 0x0010}, {F, 0x0011}, {R, 0x0001}}},
        {"LDA $F0,X stays in page zero",
         {0xB5, 0xF0},
         {.X = 0x20},
         {},
         {{F, 0x8000}, {F, 0x8001}, {R, 0x0010}}},
        {"LDX $F0,Y stays in page zero",
         {0xB6, 0xF0},
         {.Y = 0x20},
         {},
         {{F, 0x8000}, {F, 0x8001}, {R, 0x0010}}},
        {"LDA $FFFF,X wraps to $0001",
         {0xBD, 0xFF, 0xFF},
         {.X = 2},
         {},
         {{F, 0x8000}, {F, 0x8001}, {F, 0x8002}, {R, 0x0001}}},
        {"JMP ($10FF) reads its target through BusRead",
         {0x6C, 0xFF, 0x10},
         {},
         {},
         {{F, 0x8000}, {F, 0x8001}, {F, 0x8002}, {R, 0x10FF}, {R, 0x1100}}},
        {"INC abs: one read, one write",
         {0xEE, 0x34, 0x12},
         {},
         {},
         {{F, 0x8000}, {F, 0x8001}, {F, 0x8002}, {R, 0x1234}, {W, 0x1234}}},
        {"STA ($10,X)",
         {0x81, 0x0F},
         {.X = 1},
         {{0x0010, 0x34}, {0x0011, 0x12}},
         {{F, 0x8000}, {F, 0x8001}, {F, 0x0010}, {F, 0x0011}, {W, 0x1234}}},
        {"PHA", {0x48}, {}, {}, {{F, 0x8000}, {W, 0x01FF}}},
        {"PLP", {0x28}, {.S = 0xFE}, {}, {{F, 0x8000}, {F, 0x01FF}}},
        {"JSR: high byte fetched, PC not advanced past it",
         {0x20, 0x00, 0x90},
         {},
         {},
         {{F, 0x8000}, {F, 0x8001}, {F, 0x8002}, {W, 0x01FF}, {W, 0x01FE}}},
        {"RTS", {0x60}, {.S = 0xFD}, {}, {{F, 0x8000}, {F, 0x01FE}, {F, 0x01FF}}},
        {"RTI", {0x40}, {.S = 0xFC}, {}, {{F, 0x8000}, {F, 0x01FD}, {F, 0x01FE}, {F, 0x01FF}}},
        {"BRK: padding byte not read",
         {0x00},
         {},
         {},
         {{F, 0x8000}, {W, 0x01FF}, {W, 0x01FE}, {W, 0x01FD}, {R, 0xFFFE}, {R, 0xFFFF}}},
        {"BNE taken fetches its offset", {0xD0, 0x10}, {}, {}, {{F, 0x8000}, {F, 0x8001}}},
        {"BEQ not taken skips its offset", {0xF0, 0x10}, {}, {}, {{F, 0x8000}}},
        {"undocumented $04 reads nothing more", {0x04, 0x10}, {}, {}, {{F, 0x8000}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FlatBus bus;
        bus.Put(0x8000, c.code);
        for (auto [address, value] : c.memory) bus.Memory[address] = value;
        CpuState cpu = MakeCpu(0x8000, c.in.P);
        cpu.X = c.in.X;
        cpu.Y = c.in.Y;
        cpu.S = c.in.S;
        cpu.CyclesLeft = 1;
        bus.Logging = true;
        CpuRun(cpu, bus);
        std::vector<std::pair<Via, uint16_t>> seen;
        for (const auto& a : bus.Log) seen.emplace_back(a.via, a.address);
        EXPECT_EQ(seen, c.accesses);
    }
}

struct CycleCase {
    const char* name;
    uint16_t at;
    std::vector<uint8_t> code;
    Regs in;
    std::vector<Poke> memory;
    int32_t cycles;
};

TEST(Instructions, CycleChargesHaveNoPagePenalty) {
    const CycleCase cases[] = {
        {"BNE taken", 0x8000, {0xD0, 0x02}, {}, {}, 3},
        {"BNE taken into the previous page", 0x8000, {0xD0, 0xF0}, {}, {}, 3},
        {"BNE taken from a page's last bytes", 0x80FE, {0xD0, 0x10}, {}, {}, 3},
        {"BEQ not taken", 0x8000, {0xF0, 0x02}, {}, {}, 2},
        {"LDA $12FF,X crossing", 0x8000, {0xBD, 0xFF, 0x12}, {.X = 1}, {}, 4},
        {"LDA $12FF,Y crossing", 0x8000, {0xB9, 0xFF, 0x12}, {.Y = 1}, {}, 4},
        {"ORA $1200,X not crossing", 0x8000, {0x1D, 0x00, 0x12}, {.X = 0}, {}, 5},
        {"LDA ($10),Y crossing", 0x8000, {0xB1, 0x10}, {.Y = 1}, {{0x0010, 0xFF}}, 5},
        {"INC abs,X", 0x8000, {0xFE, 0x00, 0x12}, {}, {}, 7},
        {"JSR", 0x8000, {0x20, 0x00, 0x90}, {}, {}, 6},
        {"BRK", 0x8000, {0x00}, {}, {}, 7},
        {"JMP ($nnnn)", 0x8000, {0x6C, 0x00, 0x12}, {}, {}, 5},
        {"undocumented $02", 0x8000, {0x02}, {}, {}, 2},
        {"undocumented $04", 0x8000, {0x04}, {}, {}, 3},
        {"undocumented $0C", 0x8000, {0x0C}, {}, {}, 4},
        {"undocumented $9C", 0x8000, {0x9C}, {}, {}, 5},
        {"undocumented $FF", 0x8000, {0xFF}, {}, {}, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FlatBus bus;
        bus.Put(c.at, c.code);
        for (auto [address, value] : c.memory) bus.Memory[address] = value;
        CpuState cpu = MakeCpu(c.at, c.in.P);
        cpu.X = c.in.X;
        cpu.Y = c.in.Y;
        EXPECT_EQ(StepOne(cpu, bus), c.cycles);
    }
}

TEST(Instructions, EveryUndocumentedOpcodeIsAOneByteNoOp) {
    // Every documented opcode except NOP ($EA), which belongs with the no-ops.
    const std::set<int> documented = {
        0x00, 0x01, 0x05, 0x06, 0x08, 0x09, 0x0A, 0x0D, 0x0E, 0x10, 0x11, 0x15, 0x16, 0x18, 0x19,
        0x1D, 0x1E, 0x20, 0x21, 0x24, 0x25, 0x26, 0x28, 0x29, 0x2A, 0x2C, 0x2D, 0x2E, 0x30, 0x31,
        0x35, 0x36, 0x38, 0x39, 0x3D, 0x3E, 0x40, 0x41, 0x45, 0x46, 0x48, 0x49, 0x4A, 0x4C, 0x4D,
        0x4E, 0x50, 0x51, 0x55, 0x56, 0x58, 0x59, 0x5D, 0x5E, 0x60, 0x61, 0x65, 0x66, 0x68, 0x69,
        0x6A, 0x6C, 0x6D, 0x6E, 0x70, 0x71, 0x75, 0x76, 0x78, 0x79, 0x7D, 0x7E, 0x81, 0x84, 0x85,
        0x86, 0x88, 0x8A, 0x8C, 0x8D, 0x8E, 0x90, 0x91, 0x94, 0x95, 0x96, 0x98, 0x99, 0x9A, 0x9D,
        0xA0, 0xA1, 0xA2, 0xA4, 0xA5, 0xA6, 0xA8, 0xA9, 0xAA, 0xAC, 0xAD, 0xAE, 0xB0, 0xB1, 0xB4,
        0xB5, 0xB6, 0xB8, 0xB9, 0xBA, 0xBC, 0xBD, 0xBE, 0xC0, 0xC1, 0xC4, 0xC5, 0xC6, 0xC8, 0xC9,
        0xCA, 0xCC, 0xCD, 0xCE, 0xD0, 0xD1, 0xD5, 0xD6, 0xD8, 0xD9, 0xDD, 0xDE, 0xE0, 0xE1, 0xE4,
        0xE5, 0xE6, 0xE8, 0xE9, 0xEC, 0xED, 0xEE, 0xF0, 0xF1, 0xF5, 0xF6, 0xF8, 0xF9, 0xFD, 0xFE,
    };
    ASSERT_EQ(documented.size(), 150u);

    FlatBus pattern;
    for (uint32_t a = 0; a < 0x10000; ++a) pattern.Memory[a] = static_cast<uint8_t>(a * 37 + 11);
    int noOps = 0;
    for (int op = 0; op < 256; ++op) {
        if (documented.count(op)) continue;
        ++noOps;
        SCOPED_TRACE(testing::Message() << "opcode $" << std::hex << op);
        FlatBus bus = pattern;
        bus.Memory[0x8000] = static_cast<uint8_t>(op);
        const auto before = bus.Memory;
        CpuState cpu = MakeCpu(0x8000, 0xE7);
        cpu.A = 0x11;
        cpu.X = 0x22;
        cpu.Y = 0x33;
        cpu.S = 0x80;
        bus.Logging = true;
        const int32_t cycles = StepOne(cpu, bus);
        EXPECT_EQ(cycles, CycleTable[op]);
        EXPECT_EQ(Show({cpu.A, cpu.X, cpu.Y, cpu.P, cpu.S}, cpu.PC),
                  Show({0x11, 0x22, 0x33, 0xE7, 0x80}, 0x8001));
        EXPECT_EQ(bus.Log.size(), 1u);  // the opcode fetch only
        EXPECT_TRUE(bus.Memory == before);
    }
    EXPECT_EQ(noOps, 106);
}

TEST(Instructions, OperandBytesOfANoOpRunAsTheNextOpcodes) {
    FlatBus bus;
    bus.Put(0x8000, {0x04, 0xA9, 0x05});  // $04, then LDA #$05
    CpuState cpu = MakeCpu(0x8000);
    cpu.CyclesLeft = 5;
    bus.Watched = &cpu;
    CpuRun(cpu, bus);
    EXPECT_EQ(bus.CyclesWhenFetched(0x8001), 2);  // $04 cost 3 and read no operand
    EXPECT_EQ(cpu.A, 0x05);
    EXPECT_EQ(cpu.PC, 0x8003);
    EXPECT_EQ(bus.CyclesAtTick, (std::vector<int32_t>{0}));
}

}  // namespace
