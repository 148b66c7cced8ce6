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

// Tables name only the fields that matter, but the defaults still count: an unnamed field in an
// expected Regs is compared and must hold its default. ROR zp, for example, has .out = {}, which
// demands P = $20 and A = X = Y = 0.
struct Regs {
    // $20 is bit 5 alone, so a case starts with the other flags clear and in binary mode. With S =
    // $FF the first push lands at $01FF.
    uint8_t A = 0, X = 0, Y = 0, P = 0x20, S = 0xFF;
};

// Joins the registers and PC into one string, so a single EXPECT_EQ compares them together and a
// failure prints both full states. The text takes 32 characters plus the terminator.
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
    // Applied last, so a case's own bytes win where they overlap the code or the BRK vector.
    for (auto [address, value] : memory) bus.Memory[address] = value;
    CpuState cpu = MakeCpu(0x8000, in.P);
    cpu.A = in.A;
    cpu.X = in.X;
    cpu.Y = in.Y;
    cpu.S = in.S;
    // StepOne works on cpu in place, so the record returned below is the state after the
    // instruction.
    const int32_t used = StepOne(cpu, bus);
    if (cycles) *cycles = used;
    return cpu;
}

// One instruction with its state before and after. The registers in out and pc are compared in
// full, while memory is checked only at the addresses listed in memoryOut; an unexpected write
// elsewhere goes unnoticed here.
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
        // A new bus for each case, so bytes written by one row cannot reach the next.
        FlatBus bus;
        const CpuState cpu = StepFrom(bus, c.code, c.in, c.memory);
        // The braces fill a Regs by position, so the values must follow the order A, X, Y, P, S of
        // that struct. CpuState orders its fields differently, with P straight after A. EXPECT
        // rather than ASSERT lets the remaining rows run after a failure.
        EXPECT_EQ(Show({cpu.A, cpu.X, cpu.Y, cpu.P, cpu.S}, cpu.PC), Show(c.out, c.pc));
        for (auto [address, value] : c.memoryOut)
            EXPECT_EQ(bus.Memory[address], value) << "at $" << std::hex << address;
    }
}

// P reads N=$80, V=$40, bit 5=$20, B=$10, D=$08, I=$04, Z=$02, C=$01. $7F + $01 gives $80, a
// positive sum turned negative, so N and V join bit 5: $E0. For SBC a clear C means a borrow: $05
// - $05 - 1 = $FF, which leaves C clear and sets N: $A0. Compares set C when the register is not
// below the operand and leave V alone. BIT takes N and V from the memory byte, not from the AND:
// $3F & $C0 is 0, so Z is set, yet N and V are set too.
TEST(Instructions, BinaryArithmeticCompareAndBit) {
    RunSteps({
        {.name = "ADC signed overflow",
         .code = {0x69, 0x01},
         .in = {.A = 0x7F},
         .memory = {},
         .out = {.A = 0x80, .P = 0xE0},
         .pc = 0x8002,
         .memoryOut = {}},
        {.name = "ADC carry out to zero",
         .code = {0x69, 0x01},
         .in = {.A = 0xFF},
         .memory = {},
         .out = {.A = 0x00, .P = 0x23},
         .pc = 0x8002,
         .memoryOut = {}},
        {.name = "ADC two negatives",
         .code = {0x69, 0xFF},
         .in = {.A = 0x80},
         .memory = {},
         .out = {.A = 0x7F, .P = 0x61},
         .pc = 0x8002,
         .memoryOut = {}},
        {.name = "ADC carry in; V replaced, B and I kept",
         .code = {0x69, 0x01},
         .in = {.A = 0x01, .P = 0x75},
         .memory = {},
         .out = {.A = 0x03, .P = 0x34},
         .pc = 0x8002,
         .memoryOut = {}},
        {.name = "SBC signed overflow",
         .code = {0xE9, 0x01},
         .in = {.A = 0x80, .P = 0x21},
         .memory = {},
         .out = {.A = 0x7F, .P = 0x61},
         .pc = 0x8002,
         .memoryOut = {}},
        {.name = "SBC borrow out",
         .code = {0xE9, 0x01},
         .in = {.A = 0x00, .P = 0x21},
         .memory = {},
         .out = {.A = 0xFF, .P = 0xA0},
         .pc = 0x8002,
         .memoryOut = {}},
        {.name = "SBC borrow in",
         .code = {0xE9, 0x05},
         .in = {.A = 0x05, .P = 0x20},
         .memory = {},
         .out = {.A = 0xFF, .P = 0xA0},
         .pc = 0x8002,
         .memoryOut = {}},
        {.name = "SBC equal",
         .code = {0xE9, 0x05},
         .in = {.A = 0x05, .P = 0x21},
         .memory = {},
         .out = {.A = 0x00, .P = 0x23},
         .pc = 0x8002,
         .memoryOut = {}},
        {.name = "CMP equal sets Z and C, clears N",
         .code = {0xC9, 0x40},
         .in = {.A = 0x40, .P = 0xA0},
         .memory = {},
         .out = {.A = 0x40, .P = 0x23},
         .pc = 0x8002,
         .memoryOut = {}},
        {.name = "CMP below",
         .code = {0xC9, 0x20},
         .in = {.A = 0x10, .P = 0x21},
         .memory = {},
         .out = {.A = 0x10, .P = 0xA0},
         .pc = 0x8002,
         .memoryOut = {}},
        {.name = "CPX below",
         .code = {0xE0, 0x06},
         .in = {.X = 0x05},
         .memory = {},
         .out = {.X = 0x05, .P = 0xA0},
         .pc = 0x8002,
         .memoryOut = {}},
        {.name = "CPY above, negative difference",
         .code = {0xC0, 0x00},
         .in = {.Y = 0x80},
         .memory = {},
         .out = {.Y = 0x80, .P = 0xA1},
         .pc = 0x8002,
         .memoryOut = {}},
        {.name = "BIT copies N and V, Z from the AND",
         .code = {0x24, 0x10},
         .in = {.A = 0x3F, .P = 0x21},
         .memory = {{0x0010, 0xC0}},
         .out = {.A = 0x3F, .P = 0xE3},
         .pc = 0x8002,
         .memoryOut = {}},
        {.name = "BIT clears N V Z",
         .code = {0x24, 0x10},
         .in = {.A = 0x01, .P = 0xE2},
         .memory = {{0x0010, 0x01}},
         .out = {.A = 0x01, .P = 0x20},
         .pc = 0x8002,
         .memoryOut = {}},
    });
}

// The rotates pass through the old carry: ROR of $01 with C set gives $80, with the bit shifted
// out becoming the new C, so P is $A1. INC and DEC touch only N and Z, which is why $61 becomes
// $63 when $FF wraps to $00. DEC $FFFF,X with X = 2 must reach $0001. TSX sets N and Z from the
// value moved, but TXS sets none, even when it moves $00.
TEST(Instructions, ShiftsIncrementsAndTransfers) {
    RunSteps({
        {.name = "ASL A",
         .code = {0x0A},
         .in = {.A = 0x81},
         .memory = {},
         .out = {.A = 0x02, .P = 0x21},
         .pc = 0x8001,
         .memoryOut = {}},
        {.name = "LSR A to zero",
         .code = {0x4A},
         .in = {.A = 0x01},
         .memory = {},
         .out = {.A = 0x00, .P = 0x23},
         .pc = 0x8001,
         .memoryOut = {}},
        {.name = "ROL A carry in and out",
         .code = {0x2A},
         .in = {.A = 0x80, .P = 0x21},
         .memory = {},
         .out = {.A = 0x01, .P = 0x21},
         .pc = 0x8001,
         .memoryOut = {}},
        {.name = "ROR A carry into bit 7",
         .code = {0x6A},
         .in = {.A = 0x01, .P = 0x21},
         .memory = {},
         .out = {.A = 0x80, .P = 0xA1},
         .pc = 0x8001,
         .memoryOut = {}},
        {.name = "ROR zp",
         .code = {0x66, 0x10},
         .in = {},
         .memory = {{0x0010, 0x02}},
         .out = {},
         .pc = 0x8002,
         .memoryOut = {{0x0010, 0x01}}},
        {.name = "INC zp wraps, keeps C and V",
         .code = {0xE6, 0x10},
         .in = {.P = 0x61},
         .memory = {{0x0010, 0xFF}},
         .out = {.P = 0x63},
         .pc = 0x8002,
         .memoryOut = {{0x0010, 0x00}}},
        {.name = "DEC abs,X wraps in 16 bits",
         .code = {0xDE, 0xFF, 0xFF},
         .in = {.X = 0x02},
         .memory = {{0x0001, 0x00}},
         .out = {.X = 0x02, .P = 0xA0},
         .pc = 0x8003,
         .memoryOut = {{0x0001, 0xFF}}},
        {.name = "DEX to $FF",
         .code = {0xCA},
         .in = {},
         .memory = {},
         .out = {.X = 0xFF, .P = 0xA0},
         .pc = 0x8001,
         .memoryOut = {}},
        {.name = "INY to $80",
         .code = {0xC8},
         .in = {.Y = 0x7F},
         .memory = {},
         .out = {.Y = 0x80, .P = 0xA0},
         .pc = 0x8001,
         .memoryOut = {}},
        {.name = "TSX of $00 sets Z",
         .code = {0xBA},
         .in = {.X = 0x11, .S = 0x00},
         .memory = {},
         .out = {.X = 0x00, .P = 0x22, .S = 0x00},
         .pc = 0x8001,
         .memoryOut = {}},
        {.name = "TSX of $80 sets N",
         .code = {0xBA},
         .in = {.S = 0x80},
         .memory = {},
         .out = {.X = 0x80, .P = 0xA0, .S = 0x80},
         .pc = 0x8001,
         .memoryOut = {}},
        {.name = "TXS sets no flag",
         .code = {0x9A},
         .in = {.X = 0x00, .S = 0x40},
         .memory = {},
         .out = {.X = 0x00, .S = 0x00},
         .pc = 0x8001,
         .memoryOut = {}},
    });
}

TEST(Instructions, BFlagAndBit5OnTheStack) {
    RunSteps({
        {.name = "PHP pushes P as held",
         .code = {0x08},
         .in = {.P = 0x22},
         .memory = {},
         .out = {.P = 0x22, .S = 0xFE},
         .pc = 0x8001,
         .memoryOut = {{0x01FF, 0x22}}},
        {.name = "BRK pushes P with B, sets I, clears D",
         .code = {0x00, 0xEE},
         .in = {.P = 0x2A},
         .memory = {},
         .out = {.P = 0x26, .S = 0xFC},
         .pc = kBrkHandler,
         .memoryOut = {{0x01FF, 0x80}, {0x01FE, 0x02}, {0x01FD, 0x3A}}},
        {.name = "BRK runs with I set",
         .code = {0x00},
         .in = {.P = 0x24},
         .memory = {},
         .out = {.P = 0x24, .S = 0xFC},
         .pc = kBrkHandler,
         .memoryOut = {{0x01FD, 0x34}}},
        {.name = "PLP of $00",
         .code = {0x28},
         .in = {.P = 0xFF, .S = 0xFE},
         .memory = {{0x01FF, 0x00}},
         .out = {.P = 0x20},
         .pc = 0x8001,
         .memoryOut = {}},
        {.name = "PLP takes B from the stack",
         .code = {0x28},
         .in = {.S = 0xFE},
         .memory = {{0x01FF, 0xDF}},
         .out = {.P = 0xFF},
         .pc = 0x8001,
         .memoryOut = {}},
        {.name = "RTI: P with B, PC not advanced",
         .code = {0x40},
         .in = {.S = 0xFC},
         .memory = {{0x01FD, 0x10}, {0x01FE, 0x34}, {0x01FF, 0x12}},
         .out = {.P = 0x30},
         .pc = 0x1234,
         .memoryOut = {}},
        {.name = "RTS returns past the address",
         .code = {0x60},
         .in = {.S = 0xFD},
         .memory = {{0x01FE, 0x33}, {0x01FF, 0x12}},
         .out = {},
         .pc = 0x1234,
         .memoryOut = {}},
        {.name = "JSR pushes the address of its last byte",
         .code = {0x20, 0x00, 0x90},
         .in = {},
         .memory = {},
         .out = {.S = 0xFD},
         .pc = 0x9000,
         .memoryOut = {{0x01FF, 0x80}, {0x01FE, 0x02}}},
        {.name = "PHA with S = $00 wraps into page 1",
         .code = {0x48},
         .in = {.A = 0x77, .S = 0x00},
         .memory = {},
         .out = {.A = 0x77, .S = 0xFF},
         .pc = 0x8001,
         .memoryOut = {{0x0100, 0x77}}},
        {.name = "PLA with S = $FF wraps to $0100",
         .code = {0x68},
         .in = {.S = 0xFF},
         .memory = {{0x0100, 0x80}},
         .out = {.A = 0x80, .P = 0xA0, .S = 0x00},
         .pc = 0x8001,
         .memoryOut = {}},
        {.name = "JMP ($10FF) takes its high byte from $1100",
         .code = {0x6C, 0xFF, 0x10},
         .in = {},
         .memory = {{0x10FF, 0x34}, {0x1100, 0x12}, {0x1000, 0x56}},
         .out = {},
         .pc = 0x1234,
         .memoryOut = {}},
    });
}

// Follows B through a full round trip: BRK stacks $22 | $10 = $32, RTI loads that into P, and PHP
// writes it out again.
TEST(Instructions, RtiAfterBrkKeepsBSoALaterPhpPushesIt) {
    FlatBus bus;
    bus.Put(0x8000, {0x00, 0xEA, 0x08});  // BRK, padding, PHP
    bus.Memory[kBrkHandler] = 0x40;       // RTI
    bus.PutWord(0xFFFE, kBrkHandler);
    CpuState cpu = MakeCpu(0x8000, 0x22);
    StepOne(cpu, bus);
    StepOne(cpu, bus);
    // BRK stacked $8002, so execution resumes at PHP and skips the padding byte.
    EXPECT_EQ(cpu.PC, 0x8002);
    EXPECT_EQ(cpu.P, 0x32);
    StepOne(cpu, bus);
    // RTI brought S back to $FF, so PHP overwrites the $80 that BRK had left at $01FF as the high
    // byte of its return address.
    EXPECT_EQ(bus.Memory[0x01FF], 0x32);
}

// One ADC or SBC immediate with D set. The carries are 0 or 1 and are ORed straight into bit 0 of
// P. For SBC, carryIn 0 takes one more away: $40 - $13 - 1 = $26, and carryOut 1 means no borrow
// was needed.
struct DecimalCase {
    uint8_t opcode;  // $69 ADC # or $E9 SBC #
    uint8_t a, m, carryIn, result, carryOut;
};

// In decimal mode N, V and Z must come out exactly as they went in. $99 + $01 leaves A = $00 with
// carry out, yet Z stays clear if it was clear before.
TEST(Instructions, DecimalAdcSbcChangeOnlyAAndCarry) {
    const DecimalCase cases[] = {
        {.opcode = 0x69, .a = 0x08, .m = 0x08, .carryIn = 0, .result = 0x16, .carryOut = 0},
        {.opcode = 0x69, .a = 0x99, .m = 0x01, .carryIn = 0, .result = 0x00, .carryOut = 1},
        {.opcode = 0x69, .a = 0x45, .m = 0x54, .carryIn = 1, .result = 0x00, .carryOut = 1},
        {.opcode = 0x69, .a = 0x90, .m = 0x90, .carryIn = 0, .result = 0x80, .carryOut = 1},
        {.opcode = 0x69,
         .a = 0x0F,
         .m = 0x01,
         .carryIn = 0,
         .result = 0x16,
         .carryOut = 0},  // not decimal digits: the same steps
        {.opcode = 0xE9, .a = 0x50, .m = 0x01, .carryIn = 1, .result = 0x49, .carryOut = 1},
        {.opcode = 0xE9, .a = 0x00, .m = 0x01, .carryIn = 1, .result = 0x99, .carryOut = 0},
        {.opcode = 0xE9, .a = 0x46, .m = 0x12, .carryIn = 1, .result = 0x34, .carryOut = 1},
        {.opcode = 0xE9, .a = 0x40, .m = 0x13, .carryIn = 0, .result = 0x26, .carryOut = 1},
    };
    for (const auto& c : cases) {
        // $C2 is N, V and Z together. Running each sum with them clear and then set catches an
        // opcode that sets them as well as one that clears them.
        for (int nvz : {0x00, 0xC2}) {
            // The int{} conversions matter: a uint8_t would be streamed as a character instead of
            // a hex number.
            SCOPED_TRACE(testing::Message()
                         << std::hex << (c.opcode == 0x69 ? "ADC " : "SBC ") << int{c.a} << ", "
                         << int{c.m} << " C=" << int{c.carryIn} << " NVZ=" << int{nvz});
            FlatBus bus;
            // $28 is bit 5 plus D, which selects decimal mode.
            const Regs in{.A = c.a, .P = static_cast<uint8_t>(0x28 | nvz | c.carryIn)};
            const CpuState cpu = StepFrom(bus, {c.opcode, c.m}, in, {});
            EXPECT_EQ(cpu.A, c.result);
            EXPECT_EQ(cpu.P, 0x28 | nvz | c.carryOut);
        }
    }
}

// One instruction and the complete, ordered list of bus accesses it may make. A missing, extra or
// reordered access fails the case, as does the right address reached through the wrong routine.
struct AccessCase {
    const char* name;
    std::vector<uint8_t> code;
    Regs in;
    std::vector<Poke> memory;
    std::vector<std::pair<Via, uint16_t>> accesses;
};

// Fetch serves more than code: zero-page pointers and stack pulls go through it as well. Read
// serves data operands, the JMP ($nnnn) target and the BRK vector, and Write serves stores and
// pushes. For ($nn,X) the index sum wraps in 8 bits, but the step to the pointer's high byte does
// not: $FE with X = 1 reads $00FF and then $0100, while X = 2 gives $0000 and $0001. Indexed
// zero-page operands wrap in 8 bits ($F0 + $20 = $10), absolute ones in 16.
TEST(Instructions, AddressWrapsAndTheRoutineEachAccessUses) {
    constexpr Via F = Via::Fetch, R = Via::Read, W = Via::Write;
    const AccessCase cases[] = {
        {.name = "LDA #",
         .code = {0xA9, 0x01},
         .in = {},
         .memory = {},
         .accesses = {{F, 0x8000}, {F, 0x8001}}},
        {.name = "LDA ($FF),Y: pointer from $00FF and $0100",
         .code = {0xB1, 0xFF},
         .in = {.Y = 0},
         .memory = {{0x00FF, 0x34}, {0x0100, 0x12}},
         .accesses = {{F, 0x8000}, {F, 0x8001}, {F, 0x00FF}, {F, 0x0100}, {R, 0x1234}}},
        {.name = "LDA ($FE,X) X=1: pointer from $00FF and $0100",
         .code = {0xA1, 0xFE},
         .in = {.X = 1},
         .memory = {{0x00FF, 0x34}, {0x0100, 0x12}},
         .accesses = {{F, 0x8000}, {F, 0x8001}, {F, 0x00FF}, {F, 0x0100}, {R, 0x1234}}},
        {.name = "LDA ($FE,X) X=2: pointer wraps to $0000",
         .code = {0xA1, 0xFE},
         .in = {.X = 2},
         .memory = {{0x0000, 0x78}, {0x0001, 0x56}},
         .accesses = {{F, 0x8000}, {F, 0x8001}, {F, 0x0000}, {F, 0x0001}, {R, 0x5678}}},
        {.name = "LDA ($10),Y wraps past $FFFF",
         .code = {0xB1, 0x10},
         .in = {.Y = 2},
         .memory = {{0x0010, 0xFF}, {0x0011, 0xFF}},
         .accesses = {{F, 0x8000}, {F, 0x8001}, {F, 0x0010}, {F, 0x0011}, {R, 0x0001}}},
        {.name = "LDA $F0,X stays in page zero",
         .code = {0xB5, 0xF0},
         .in = {.X = 0x20},
         .memory = {},
         .accesses = {{F, 0x8000}, {F, 0x8001}, {R, 0x0010}}},
        {.name = "LDX $F0,Y stays in page zero",
         .code = {0xB6, 0xF0},
         .in = {.Y = 0x20},
         .memory = {},
         .accesses = {{F, 0x8000}, {F, 0x8001}, {R, 0x0010}}},
        {.name = "LDA $FFFF,X wraps to $0001",
         .code = {0xBD, 0xFF, 0xFF},
         .in = {.X = 2},
         .memory = {},
         .accesses = {{F, 0x8000}, {F, 0x8001}, {F, 0x8002}, {R, 0x0001}}},
        {.name = "JMP ($10FF) reads its target through BusRead",
         .code = {0x6C, 0xFF, 0x10},
         .in = {},
         .memory = {},
         .accesses = {{F, 0x8000}, {F, 0x8001}, {F, 0x8002}, {R, 0x10FF}, {R, 0x1100}}},
        {.name = "INC abs: one read, one write",
         .code = {0xEE, 0x34, 0x12},
         .in = {},
         .memory = {},
         .accesses = {{F, 0x8000}, {F, 0x8001}, {F, 0x8002}, {R, 0x1234}, {W, 0x1234}}},
        {.name = "STA ($10,X)",
         .code = {0x81, 0x0F},
         .in = {.X = 1},
         .memory = {{0x0010, 0x34}, {0x0011, 0x12}},
         .accesses = {{F, 0x8000}, {F, 0x8001}, {F, 0x0010}, {F, 0x0011}, {W, 0x1234}}},
        {.name = "PHA",
         .code = {0x48},
         .in = {},
         .memory = {},
         .accesses = {{F, 0x8000}, {W, 0x01FF}}},
        {.name = "PLP",
         .code = {0x28},
         .in = {.S = 0xFE},
         .memory = {},
         .accesses = {{F, 0x8000}, {F, 0x01FF}}},
        {.name = "JSR: high byte fetched, PC not advanced past it",
         .code = {0x20, 0x00, 0x90},
         .in = {},
         .memory = {},
         .accesses = {{F, 0x8000}, {F, 0x8001}, {F, 0x8002}, {W, 0x01FF}, {W, 0x01FE}}},
        {.name = "RTS",
         .code = {0x60},
         .in = {.S = 0xFD},
         .memory = {},
         .accesses = {{F, 0x8000}, {F, 0x01FE}, {F, 0x01FF}}},
        {.name = "RTI",
         .code = {0x40},
         .in = {.S = 0xFC},
         .memory = {},
         .accesses = {{F, 0x8000}, {F, 0x01FD}, {F, 0x01FE}, {F, 0x01FF}}},
        {.name = "BRK: padding byte not read",
         .code = {0x00},
         .in = {},
         .memory = {},
         .accesses =
             {{F, 0x8000}, {W, 0x01FF}, {W, 0x01FE}, {W, 0x01FD}, {R, 0xFFFE}, {R, 0xFFFF}}},
        {.name = "BNE taken fetches its offset",
         .code = {0xD0, 0x10},
         .in = {},
         .memory = {},
         .accesses = {{F, 0x8000}, {F, 0x8001}}},
        {.name = "BEQ not taken skips its offset",
         .code = {0xF0, 0x10},
         .in = {},
         .memory = {},
         .accesses = {{F, 0x8000}}},
        {.name = "undocumented $04 reads nothing more",
         .code = {0x04, 0x10},
         .in = {},
         .memory = {},
         .accesses = {{F, 0x8000}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FlatBus bus;
        bus.Put(0x8000, c.code);
        for (auto [address, value] : c.memory) bus.Memory[address] = value;
        CpuState cpu = MakeCpu(0x8000, c.in.P);
        // Only X, Y and S are copied besides P, since they shape the addresses; a value given for
        // A in a row would have no effect.
        cpu.X = c.in.X;
        cpu.Y = c.in.Y;
        cpu.S = c.in.S;
        // One cycle is less than the instruction costs, so the line ends right after it. No
        // Answers are queued, so the first LineTick stops the run and the log covers a single
        // instruction.
        cpu.CyclesLeft = 1;
        // Switched on after the setup, so the log holds only what CpuRun does.
        bus.Logging = true;
        CpuRun(cpu, bus);
        std::vector<std::pair<Via, uint16_t>> seen;
        // The byte values are dropped, as the cases list only routine and address.
        for (const auto& a : bus.Log) seen.emplace_back(a.via, a.address);
        EXPECT_EQ(seen, c.accesses);
    }
}

struct CycleCase {
    const char* name;
    // Start address, variable so that a branch can sit at the end of a page: from $80FE the next
    // PC is $8100, already in another page.
    uint16_t at;
    std::vector<uint8_t> code;
    // Only P, X and Y are used. The default P has Z clear, so BNE is taken and BEQ is not.
    Regs in;
    std::vector<Poke> memory;
    int32_t cycles;
};

// The charge depends on the opcode and on whether a branch is taken, never on the addresses
// involved. BNE with offset $F0 goes from $8002 back to $7FF2 and still costs 3. LDA $12FF,X with
// X = 1 reaches $1300 for 4 cycles, while ORA $1200,X costs 5 without crossing at all. The no-op
// opcodes have charges of their own, from 2 to 7 in these rows.
TEST(Instructions, CycleChargesHaveNoPagePenalty) {
    const CycleCase cases[] = {
        {.name = "BNE taken",
         .at = 0x8000,
         .code = {0xD0, 0x02},
         .in = {},
         .memory = {},
         .cycles = 3},
        {.name = "BNE taken into the previous page",
         .at = 0x8000,
         .code = {0xD0, 0xF0},
         .in = {},
         .memory = {},
         .cycles = 3},
        {.name = "BNE taken from a page's last bytes",
         .at = 0x80FE,
         .code = {0xD0, 0x10},
         .in = {},
         .memory = {},
         .cycles = 3},
        {.name = "BEQ not taken",
         .at = 0x8000,
         .code = {0xF0, 0x02},
         .in = {},
         .memory = {},
         .cycles = 2},
        {.name = "LDA $12FF,X crossing",
         .at = 0x8000,
         .code = {0xBD, 0xFF, 0x12},
         .in = {.X = 1},
         .memory = {},
         .cycles = 4},
        {.name = "LDA $12FF,Y crossing",
         .at = 0x8000,
         .code = {0xB9, 0xFF, 0x12},
         .in = {.Y = 1},
         .memory = {},
         .cycles = 4},
        {.name = "ORA $1200,X not crossing",
         .at = 0x8000,
         .code = {0x1D, 0x00, 0x12},
         .in = {.X = 0},
         .memory = {},
         .cycles = 5},
        {.name = "LDA ($10),Y crossing",
         .at = 0x8000,
         .code = {0xB1, 0x10},
         .in = {.Y = 1},
         .memory = {{0x0010, 0xFF}},
         .cycles = 5},
        {.name = "INC abs,X",
         .at = 0x8000,
         .code = {0xFE, 0x00, 0x12},
         .in = {},
         .memory = {},
         .cycles = 7},
        {.name = "JSR",
         .at = 0x8000,
         .code = {0x20, 0x00, 0x90},
         .in = {},
         .memory = {},
         .cycles = 6},
        {.name = "BRK", .at = 0x8000, .code = {0x00}, .in = {}, .memory = {}, .cycles = 7},
        {.name = "JMP ($nnnn)",
         .at = 0x8000,
         .code = {0x6C, 0x00, 0x12},
         .in = {},
         .memory = {},
         .cycles = 5},
        {.name = "undocumented $02",
         .at = 0x8000,
         .code = {0x02},
         .in = {},
         .memory = {},
         .cycles = 2},
        {.name = "undocumented $04",
         .at = 0x8000,
         .code = {0x04},
         .in = {},
         .memory = {},
         .cycles = 3},
        {.name = "undocumented $0C",
         .at = 0x8000,
         .code = {0x0C},
         .in = {},
         .memory = {},
         .cycles = 4},
        {.name = "undocumented $9C",
         .at = 0x8000,
         .code = {0x9C},
         .in = {},
         .memory = {},
         .cycles = 5},
        {.name = "undocumented $FF",
         .at = 0x8000,
         .code = {0xFF},
         .in = {},
         .memory = {},
         .cycles = 7},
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

// Runs the 105 undocumented opcodes and NOP, checking that each moves PC by one and changes no
// register, flag or memory byte.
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
    // A set drops duplicates, so a repeated or missing entry in the list shows up here. ASSERT
    // stops the test, as the loop below would otherwise judge the wrong opcodes.
    ASSERT_EQ(documented.size(), 150u);

    FlatBus pattern;
    // The multiplier is odd, so each run of 256 addresses holds all 256 byte values and neighbours
    // differ; a stray write is then likely to change something. The counter is 32 bits wide
    // because a 16-bit one could never reach $10000.
    for (uint32_t a = 0; a < 0x10000; ++a) pattern.Memory[a] = static_cast<uint8_t>(a * 37 + 11);
    int noOps = 0;
    for (int op = 0; op < 256; ++op) {
        if (documented.count(op)) continue;
        ++noOps;
        SCOPED_TRACE(testing::Message() << "opcode $" << std::hex << op);
        FlatBus bus = pattern;
        bus.Memory[0x8000] = static_cast<uint8_t>(op);
        // Taken after the opcode is stored, so the only differences found later are writes made by
        // the instruction.
        const auto before = bus.Memory;
        // $E7 sets N, V, I, Z and C along with bit 5, so clearing any of them shows. The registers
        // get distinct values so that a transfer between them shows as well.
        CpuState cpu = MakeCpu(0x8000, 0xE7);
        cpu.A = 0x11;
        cpu.X = 0x22;
        cpu.Y = 0x33;
        cpu.S = 0x80;
        bus.Logging = true;
        StepOne(cpu, bus);
        EXPECT_EQ(Show({cpu.A, cpu.X, cpu.Y, cpu.P, cpu.S}, cpu.PC),
                  Show({0x11, 0x22, 0x33, 0xE7, 0x80}, 0x8001));
        EXPECT_EQ(bus.Log.size(), 1u);  // the opcode fetch only
        // Compares the whole memory, which also covers the stack page, as a plain bool so that a
        // failure does not print the contents.
        EXPECT_TRUE(bus.Memory == before);
    }
    // 256 - 150, which confirms that the loop visited the expected number of opcodes.
    EXPECT_EQ(noOps, 106);
}

// Since a no-op is one byte long, what would be its operand is executed. After $04, the byte $A9
// at $8001 runs as LDA # and takes $05 from $8002.
TEST(Instructions, OperandBytesOfANoOpRunAsTheNextOpcodes) {
    FlatBus bus;
    bus.Put(0x8000, {0x04, 0xA9, 0x05});  // $04, then LDA #$05
    CpuState cpu = MakeCpu(0x8000);
    // Exactly the cost of both instructions, 3 + 2.
    cpu.CyclesLeft = 5;
    // Lets the bus note this record's CyclesLeft at fetches and line ticks.
    bus.Watched = &cpu;
    CpuRun(cpu, bus);
    EXPECT_EQ(bus.CyclesWhenFetched(0x8001), 2);  // $04 cost 3 and read no operand
    EXPECT_EQ(cpu.A, 0x05);
    EXPECT_EQ(cpu.PC, 0x8003);
    // A count of exactly 0 already ends the line; it need not go negative.
    EXPECT_EQ(bus.CyclesAtTick, (std::vector<int32_t>{0}));
}

}  // namespace
