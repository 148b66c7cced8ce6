// What the processor's instructions do to the registers once the operand is on hand: loads,
// logic, binary arithmetic (the 2A03 has no decimal mode, whatever D says), compares, shifts, and
// the undocumented combinations. No bus access here; console_cpu.h supplies the cycles.
#pragma once

#include <cstdint>

#include "console_cpu/cpu_registers.h"

#define CONSOLE_CPU_INLINE [[gnu::always_inline]] inline

namespace console_cpu {

CONSOLE_CPU_INLINE constexpr uint8_t Byte(unsigned value) {
    return static_cast<uint8_t>(value);
}

CONSOLE_CPU_INLINE void SetFlag(ConsoleCpuState& s, uint8_t flag, bool on) {
    s.P = Byte(on ? (s.P | flag) : (s.P & ~flag));
}

CONSOLE_CPU_INLINE void SetNZ(ConsoleCpuState& s, uint8_t value) {
    s.P = Byte((s.P & ~(kFlagN | kFlagZ)) | (value & kFlagN) | (value == 0 ? kFlagZ : 0));
}

// --- Operations on a read operand ---------------------------------------------------------------
CONSOLE_CPU_INLINE void Lda(ConsoleCpuState& s, uint8_t v) {
    s.A = v;
    SetNZ(s, v);
}
CONSOLE_CPU_INLINE void Ldx(ConsoleCpuState& s, uint8_t v) {
    s.X = v;
    SetNZ(s, v);
}
CONSOLE_CPU_INLINE void Ldy(ConsoleCpuState& s, uint8_t v) {
    s.Y = v;
    SetNZ(s, v);
}
CONSOLE_CPU_INLINE void Lax(ConsoleCpuState& s, uint8_t v) {
    s.A = s.X = v;
    SetNZ(s, v);
}
CONSOLE_CPU_INLINE void Ora(ConsoleCpuState& s, uint8_t v) {
    Lda(s, Byte(s.A | v));
}
CONSOLE_CPU_INLINE void And(ConsoleCpuState& s, uint8_t v) {
    Lda(s, Byte(s.A & v));
}
CONSOLE_CPU_INLINE void Eor(ConsoleCpuState& s, uint8_t v) {
    Lda(s, Byte(s.A ^ v));
}
CONSOLE_CPU_INLINE void Adc(ConsoleCpuState& s, uint8_t v) {
    const unsigned sum = s.A + v + (s.P & kFlagC);
    const uint8_t result = Byte(sum);
    SetFlag(s, kFlagC, sum > 0xFF);
    SetFlag(s, kFlagV, ((s.A ^ result) & (v ^ result) & 0x80) != 0);
    Lda(s, result);
}
CONSOLE_CPU_INLINE void Sbc(ConsoleCpuState& s, uint8_t v) {
    Adc(s, Byte(~v));
}
CONSOLE_CPU_INLINE void Compare(ConsoleCpuState& s, uint8_t reg, uint8_t v) {
    SetFlag(s, kFlagC, reg >= v);
    SetNZ(s, Byte(reg - v));
}
CONSOLE_CPU_INLINE void Cmp(ConsoleCpuState& s, uint8_t v) {
    Compare(s, s.A, v);
}
CONSOLE_CPU_INLINE void Cpx(ConsoleCpuState& s, uint8_t v) {
    Compare(s, s.X, v);
}
CONSOLE_CPU_INLINE void Cpy(ConsoleCpuState& s, uint8_t v) {
    Compare(s, s.Y, v);
}
CONSOLE_CPU_INLINE void Bit(ConsoleCpuState& s, uint8_t v) {
    s.P = Byte((s.P & ~(kFlagN | kFlagV | kFlagZ)) | (v & (kFlagN | kFlagV)) |
               ((s.A & v) == 0 ? kFlagZ : 0));
}
CONSOLE_CPU_INLINE void Nop(ConsoleCpuState&, uint8_t) {}
CONSOLE_CPU_INLINE void LoadS(ConsoleCpuState& s, uint8_t v) {
    s.S = v;
}
// P from the stack (PLP, RTI): B does not exist in the register, bit 5 always reads 1.
CONSOLE_CPU_INLINE void LoadP(ConsoleCpuState& s, uint8_t v) {
    s.P = Byte((v & ~kFlagB) | kFlag5);
}

// Undocumented immediate operations.
CONSOLE_CPU_INLINE void Anc(ConsoleCpuState& s, uint8_t v) {
    And(s, v);
    SetFlag(s, kFlagC, (s.A & 0x80) != 0);
}
CONSOLE_CPU_INLINE void Alr(ConsoleCpuState& s, uint8_t v) {
    const uint8_t t = Byte(s.A & v);
    SetFlag(s, kFlagC, (t & 1) != 0);
    Lda(s, Byte(t >> 1));
}
// AND, then ROR A; C and V come from bits 6 and 5 of the result, as the adder sees them.
CONSOLE_CPU_INLINE void Arr(ConsoleCpuState& s, uint8_t v) {
    const uint8_t result = Byte(((s.A & v) >> 1) | ((s.P & kFlagC) << 7));
    Lda(s, result);
    SetFlag(s, kFlagC, (result & 0x40) != 0);
    SetFlag(s, kFlagV, ((result >> 6 ^ result >> 5) & 1) != 0);
}
// X = (A AND X) - operand, a compare's subtraction: no borrow in, C = no borrow out.
CONSOLE_CPU_INLINE void Sbx(ConsoleCpuState& s, uint8_t v) {
    const uint8_t t = Byte(s.A & s.X);
    SetFlag(s, kFlagC, t >= v);
    Ldx(s, Byte(t - v));
}
// ANE and LXA mix A with a constant that differs from chip to chip: ANE with $EE, LXA with $FF
// (it loads the operand into A and X), the console the instruction test cartridges were made on.
inline constexpr uint8_t kAneMagic = 0xEE;
inline constexpr uint8_t kLxaMagic = 0xFF;
CONSOLE_CPU_INLINE void Ane(ConsoleCpuState& s, uint8_t v) {
    Lda(s, Byte((s.A | kAneMagic) & s.X & v));
}
CONSOLE_CPU_INLINE void Lxa(ConsoleCpuState& s, uint8_t v) {
    Lax(s, Byte((s.A | kLxaMagic) & v));
}
CONSOLE_CPU_INLINE void Las(ConsoleCpuState& s, uint8_t v) {
    s.S = Byte(s.S & v);
    Lax(s, s.S);
}

// --- Read-modify-write operations: return the byte to write back --------------------------------
CONSOLE_CPU_INLINE uint8_t Asl(ConsoleCpuState& s, uint8_t v) {
    SetFlag(s, kFlagC, (v & 0x80) != 0);
    v = Byte(v << 1);
    SetNZ(s, v);
    return v;
}
CONSOLE_CPU_INLINE uint8_t Lsr(ConsoleCpuState& s, uint8_t v) {
    SetFlag(s, kFlagC, (v & 1) != 0);
    v = Byte(v >> 1);
    SetNZ(s, v);
    return v;
}
CONSOLE_CPU_INLINE uint8_t Rol(ConsoleCpuState& s, uint8_t v) {
    const uint8_t result = Byte(v << 1 | (s.P & kFlagC));
    SetFlag(s, kFlagC, (v & 0x80) != 0);
    SetNZ(s, result);
    return result;
}
CONSOLE_CPU_INLINE uint8_t Ror(ConsoleCpuState& s, uint8_t v) {
    const uint8_t result = Byte(v >> 1 | (s.P & kFlagC) << 7);
    SetFlag(s, kFlagC, (v & 1) != 0);
    SetNZ(s, result);
    return result;
}
CONSOLE_CPU_INLINE uint8_t Inc(ConsoleCpuState& s, uint8_t v) {
    v = Byte(v + 1);
    SetNZ(s, v);
    return v;
}
CONSOLE_CPU_INLINE uint8_t Dec(ConsoleCpuState& s, uint8_t v) {
    v = Byte(v - 1);
    SetNZ(s, v);
    return v;
}
// Undocumented: a shift or step on memory, then an operation of A with the new byte.
CONSOLE_CPU_INLINE uint8_t Slo(ConsoleCpuState& s, uint8_t v) {
    v = Asl(s, v);
    Ora(s, v);
    return v;
}
CONSOLE_CPU_INLINE uint8_t Rla(ConsoleCpuState& s, uint8_t v) {
    v = Rol(s, v);
    And(s, v);
    return v;
}
CONSOLE_CPU_INLINE uint8_t Sre(ConsoleCpuState& s, uint8_t v) {
    v = Lsr(s, v);
    Eor(s, v);
    return v;
}
CONSOLE_CPU_INLINE uint8_t Rra(ConsoleCpuState& s, uint8_t v) {
    v = Ror(s, v);
    Adc(s, v);
    return v;
}
CONSOLE_CPU_INLINE uint8_t Dcp(ConsoleCpuState& s, uint8_t v) {
    v = Byte(v - 1);
    Cmp(s, v);
    return v;
}
CONSOLE_CPU_INLINE uint8_t Isc(ConsoleCpuState& s, uint8_t v) {
    v = Byte(v + 1);
    Sbc(s, v);
    return v;
}

}  // namespace console_cpu
