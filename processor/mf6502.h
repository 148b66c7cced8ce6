// 6502 processor core: register record, reset, interrupt entry, the per-line run loop and all
// 256 opcodes. A template over its bus so that BusFetch/BusRead/BusWrite inline into the loop.
#pragma once

#include <array>
#include <cstdint>

struct CpuState {
    uint8_t A, P, X, Y, S;
    uint16_t PC;
    int32_t LineBudget;
    int32_t CyclesLeft;
    uint8_t PendingEvent;
    bool DeliverPending;
    int32_t SavedCyclesLeft;
};

enum LineEvent : uint8_t { leNone = 0, leIRQ = 1, leNMI = 2, leStop = 3 };

// Bus supplies: uint8_t BusFetch(uint16_t); uint8_t BusRead(uint16_t);
//               void BusWrite(uint16_t, uint8_t); LineEvent LineTick();
template <class Bus>
void CpuReset(CpuState& cpu, Bus& bus);
template <class Bus>
uint16_t CpuRun(CpuState& cpu, Bus& bus);
template <class Bus>
void CpuInterrupt(CpuState& cpu, Bus& bus, LineEvent event);

// Status bits of P.
inline constexpr uint8_t kFlagC = 0x01;
inline constexpr uint8_t kFlagZ = 0x02;
inline constexpr uint8_t kFlagI = 0x04;
inline constexpr uint8_t kFlagD = 0x08;
inline constexpr uint8_t kFlagB = 0x10;
inline constexpr uint8_t kFlag5 = 0x20;
inline constexpr uint8_t kFlagV = 0x40;
inline constexpr uint8_t kFlagN = 0x80;

// Base cycles per opcode, charged before the opcode runs. Only a taken branch adds to it.
inline constexpr std::array<uint8_t, 256> CycleTable = {
    7, 6, 2, 8, 3, 3, 5, 5, 3, 2, 2, 2, 4, 4, 6, 6,  // 0x
    2, 5, 2, 8, 4, 4, 6, 6, 2, 4, 2, 7, 5, 5, 7, 7,  // 1x
    6, 6, 2, 8, 3, 3, 5, 5, 4, 2, 2, 2, 4, 4, 6, 6,  // 2x
    2, 5, 2, 8, 4, 4, 6, 6, 2, 4, 2, 7, 5, 5, 7, 7,  // 3x
    6, 6, 2, 8, 3, 3, 5, 5, 3, 2, 2, 2, 3, 4, 6, 6,  // 4x
    2, 5, 2, 8, 4, 4, 6, 6, 2, 4, 2, 7, 5, 5, 7, 7,  // 5x
    6, 6, 2, 8, 3, 3, 5, 5, 4, 2, 2, 2, 5, 4, 6, 6,  // 6x
    2, 5, 2, 8, 4, 4, 6, 6, 2, 4, 2, 7, 5, 5, 7, 7,  // 7x
    2, 6, 2, 6, 3, 3, 3, 3, 2, 2, 2, 2, 4, 4, 4, 4,  // 8x
    2, 6, 2, 6, 4, 4, 4, 4, 2, 5, 2, 5, 5, 5, 5, 5,  // 9x
    2, 6, 2, 6, 3, 3, 3, 3, 2, 2, 2, 2, 4, 4, 4, 4,  // Ax
    2, 5, 2, 5, 4, 4, 4, 4, 2, 4, 2, 5, 4, 4, 4, 4,  // Bx
    2, 6, 2, 8, 3, 3, 5, 5, 2, 2, 2, 2, 4, 4, 6, 6,  // Cx
    2, 5, 2, 8, 4, 4, 6, 6, 2, 4, 2, 7, 5, 5, 7, 7,  // Dx
    2, 6, 2, 8, 3, 3, 5, 5, 2, 2, 2, 2, 4, 4, 6, 6,  // Ex
    2, 5, 2, 8, 4, 4, 6, 6, 2, 4, 2, 7, 5, 5, 7, 7,  // Fx
};

// N and Z of a result byte in one lookup: P = (P & 0x7D) | FlagTable[r].
inline constexpr std::array<uint8_t, 256> FlagTable = [] {
    std::array<uint8_t, 256> table{};
    table[0] = kFlagZ;
    for (int r = 0x80; r < 0x100; ++r) table[r] = kFlagN;
    return table;
}();

// The compiler would otherwise leave the larger opcode helpers out of line.
#define MF6502_ALWAYS_INLINE __attribute__((always_inline))

namespace mf6502_detail {

template <class Bus>
inline void Push(CpuState& cpu, Bus& bus, uint8_t value) {
    bus.BusWrite(static_cast<uint16_t>(0x0100 + cpu.S), value);
    --cpu.S;
}

template <class Bus>
inline uint8_t Pull(CpuState& cpu, Bus& bus) {
    ++cpu.S;
    return bus.BusFetch(static_cast<uint16_t>(0x0100 + cpu.S));
}

template <class Bus>
inline uint16_t ReadVector(Bus& bus, uint16_t vector) {
    const uint8_t lo = bus.BusRead(vector);
    const uint8_t hi = bus.BusRead(static_cast<uint16_t>(vector + 1));
    return static_cast<uint16_t>(hi << 8 | lo);
}

inline void SetNZ(CpuState& cpu, uint8_t r) {
    cpu.P = static_cast<uint8_t>((cpu.P & 0x7D) | FlagTable[r]);
}

// CLI or PLP is about to clear I while an interrupt waits: run one more instruction on a
// one-cycle countdown, then deliver it with the line's real count restored.
inline void ArmDelivery(CpuState& cpu) {
    cpu.DeliverPending = true;
    cpu.SavedCyclesLeft = cpu.CyclesLeft;
    cpu.CyclesLeft = 1;
}

}  // namespace mf6502_detail

template <class Bus>
void CpuReset(CpuState& cpu, Bus& bus) {
    cpu.A = 0;
    cpu.X = 0;
    cpu.Y = 0;
    cpu.P = kFlag5 | kFlagZ;
    cpu.S = 0xFF;
    cpu.PC = mf6502_detail::ReadVector(bus, 0xFFFC);
    cpu.CyclesLeft = cpu.LineBudget;
    cpu.PendingEvent = leNone;
    cpu.DeliverPending = false;
}

template <class Bus>
void CpuInterrupt(CpuState& cpu, Bus& bus, LineEvent event) {
    using namespace mf6502_detail;
    const bool nmi = event == leNMI;
    if (!nmi && !(event == leIRQ && !(cpu.P & kFlagI))) return;
    cpu.CyclesLeft -= 7;
    Push(cpu, bus, static_cast<uint8_t>(cpu.PC >> 8));
    Push(cpu, bus, static_cast<uint8_t>(cpu.PC));
    Push(cpu, bus, static_cast<uint8_t>(cpu.P & ~kFlagB));
    cpu.P = static_cast<uint8_t>(cpu.P & ~kFlagD);
    if (!nmi) cpu.P |= kFlagI;
    cpu.PC = ReadVector(bus, nmi ? 0xFFFA : 0xFFFE);
}

template <class Bus>
uint16_t CpuRun(CpuState& cpu, Bus& bus) {
    using namespace mf6502_detail;

    // Every register lives in the record, never in a local, so that a command run inside
    // LineTick may reset the record or nest another CpuRun and this loop carries on from it.

    // --- Operands and effective addresses ---------------------------------------------------
    auto fetch = [&]() -> uint8_t { return bus.BusFetch(cpu.PC++); };
    auto fetchWord = [&]() -> uint16_t {
        const uint8_t lo = fetch();
        const uint8_t hi = fetch();
        return static_cast<uint16_t>(hi << 8 | lo);
    };
    auto zp = [&]() -> uint16_t { return fetch(); };
    auto zpX = [&]() -> uint16_t { return static_cast<uint8_t>(fetch() + cpu.X); };
    auto zpY = [&]() -> uint16_t { return static_cast<uint8_t>(fetch() + cpu.Y); };
    auto abs = [&]() -> uint16_t { return fetchWord(); };
    auto absX = [&]() -> uint16_t { return static_cast<uint16_t>(fetchWord() + cpu.X); };
    auto absY = [&]() -> uint16_t { return static_cast<uint16_t>(fetchWord() + cpu.Y); };
    // The pointer's second byte is at z + 1 as a 16-bit sum: z = $FF reads it from $0100.
    auto pointerAt = [&](uint16_t z) -> uint16_t {
        const uint8_t lo = bus.BusFetch(z);
        const uint8_t hi = bus.BusFetch(static_cast<uint16_t>(z + 1));
        return static_cast<uint16_t>(hi << 8 | lo);
    };
    auto indX = [&]() -> uint16_t { return pointerAt(static_cast<uint8_t>(fetch() + cpu.X)); };
    auto indY = [&]() -> uint16_t { return static_cast<uint16_t>(pointerAt(fetch()) + cpu.Y); };
    auto read = [&](uint16_t ea) -> uint8_t { return bus.BusRead(ea); };
    auto write = [&](uint16_t ea, uint8_t value) { bus.BusWrite(ea, value); };

    // --- Operations -------------------------------------------------------------------------
    auto load = [&](uint8_t& reg, uint8_t value) {
        reg = value;
        SetNZ(cpu, value);
    };
    auto ora = [&](uint8_t m) { load(cpu.A, static_cast<uint8_t>(cpu.A | m)); };
    auto andA = [&](uint8_t m) { load(cpu.A, static_cast<uint8_t>(cpu.A & m)); };
    auto eor = [&](uint8_t m) { load(cpu.A, static_cast<uint8_t>(cpu.A ^ m)); };
    auto bit = [&](uint8_t m) {
        cpu.P = static_cast<uint8_t>((cpu.P & 0x3D) | (m & 0xC0) | ((cpu.A & m) ? 0 : kFlagZ));
    };
    auto compare = [&](uint8_t reg, uint8_t m) {
        const int d = reg - m;
        cpu.P = static_cast<uint8_t>((cpu.P & ~kFlagC) | (d >= 0 ? kFlagC : 0));
        SetNZ(cpu, static_cast<uint8_t>(d));
    };
    auto adc = [&](uint8_t m) MF6502_ALWAYS_INLINE {
        const int carry = cpu.P & kFlagC;
        if (cpu.P & kFlagD) {
            // Decimal: digit by digit; N, V and Z keep their values.
            uint8_t lo = static_cast<uint8_t>((cpu.A & 0x0F) + (m & 0x0F) + carry);
            uint8_t hi = static_cast<uint8_t>((cpu.A >> 4) + (m >> 4));
            if (lo > 9) {
                lo = static_cast<uint8_t>(lo + 6);
                ++hi;
            }
            if (hi > 9) hi = static_cast<uint8_t>(hi + 6);
            cpu.A = static_cast<uint8_t>((hi << 4) | (lo & 0x0F));
            cpu.P = static_cast<uint8_t>((cpu.P & ~kFlagC) | (hi > 15 ? kFlagC : 0));
            return;
        }
        const int t = cpu.A + m + carry;
        const uint8_t r = static_cast<uint8_t>(t);
        const bool overflow = (~(cpu.A ^ m) & (cpu.A ^ r) & 0x80) != 0;
        cpu.P = static_cast<uint8_t>((cpu.P & 0x3C) | FlagTable[r] | (overflow ? kFlagV : 0) |
                                     (t > 0xFF ? kFlagC : 0));
        cpu.A = r;
    };
    auto sbc = [&](uint8_t m) MF6502_ALWAYS_INLINE {
        const int borrowIn = 1 - (cpu.P & kFlagC);
        if (cpu.P & kFlagD) {
            // Decimal: a digit that went below zero shows as bit 4 of its 8-bit difference.
            uint8_t lo = static_cast<uint8_t>((cpu.A & 0x0F) - (m & 0x0F) - borrowIn);
            int borrow = 0;
            if (lo & 0x10) {
                lo = static_cast<uint8_t>(lo - 6);
                borrow = 1;
            }
            uint8_t hi = static_cast<uint8_t>((cpu.A >> 4) - (m >> 4) - borrow);
            if (hi & 0x10) hi = static_cast<uint8_t>(hi - 6);
            cpu.A = static_cast<uint8_t>((hi << 4) | (lo & 0x0F));
            cpu.P = static_cast<uint8_t>((cpu.P & ~kFlagC) | (hi > 15 ? 0 : kFlagC));
            return;
        }
        const int t = cpu.A - m - borrowIn;
        const uint8_t r = static_cast<uint8_t>(t);
        const bool overflow = ((cpu.A ^ m) & (cpu.A ^ r) & 0x80) != 0;
        cpu.P = static_cast<uint8_t>((cpu.P & 0x3C) | FlagTable[r] | (overflow ? kFlagV : 0) |
                                     (t >= 0 ? kFlagC : 0));
        cpu.A = r;
    };
    // Shifts set C from the bit shifted out and N, Z from the result.
    auto shiftResult = [&](uint8_t result, bool carryOut) -> uint8_t {
        cpu.P = static_cast<uint8_t>((cpu.P & 0x7C) | FlagTable[result] | (carryOut ? kFlagC : 0));
        return result;
    };
    auto asl = [&](uint8_t v) { return shiftResult(static_cast<uint8_t>(v << 1), v & 0x80); };
    auto lsr = [&](uint8_t v) { return shiftResult(static_cast<uint8_t>(v >> 1), v & 0x01); };
    auto rol = [&](uint8_t v) {
        return shiftResult(static_cast<uint8_t>((v << 1) | (cpu.P & kFlagC)), v & 0x80);
    };
    auto ror = [&](uint8_t v) {
        return shiftResult(static_cast<uint8_t>((v >> 1) | ((cpu.P & kFlagC) << 7)), v & 0x01);
    };
    auto inc = [&](uint8_t v) -> uint8_t {
        const uint8_t r = static_cast<uint8_t>(v + 1);
        SetNZ(cpu, r);
        return r;
    };
    auto dec = [&](uint8_t v) -> uint8_t {
        const uint8_t r = static_cast<uint8_t>(v - 1);
        SetNZ(cpu, r);
        return r;
    };
    // Read once, write the result once: no dummy write of the old value.
    auto modify = [&](uint16_t ea, auto op) { write(ea, op(read(ea))); };
    auto branch = [&](bool taken) {
        if (!taken) {
            ++cpu.PC;
            return;
        }
        const int8_t offset = static_cast<int8_t>(fetch());
        cpu.PC = static_cast<uint16_t>(cpu.PC + offset);
        --cpu.CyclesLeft;
    };
    auto flag = [&](uint8_t bits, bool set) {
        cpu.P = static_cast<uint8_t>(set ? (cpu.P | bits) : (cpu.P & ~bits));
    };

    for (;;) {
        do {
            const uint8_t op = bus.BusFetch(cpu.PC++);
            cpu.CyclesLeft -= CycleTable[op];
            switch (op) {
                // Loads
                case 0xA9: load(cpu.A, fetch()); break;
                case 0xA5: load(cpu.A, read(zp())); break;
                case 0xB5: load(cpu.A, read(zpX())); break;
                case 0xAD: load(cpu.A, read(abs())); break;
                case 0xBD: load(cpu.A, read(absX())); break;
                case 0xB9: load(cpu.A, read(absY())); break;
                case 0xA1: load(cpu.A, read(indX())); break;
                case 0xB1: load(cpu.A, read(indY())); break;
                case 0xA2: load(cpu.X, fetch()); break;
                case 0xA6: load(cpu.X, read(zp())); break;
                case 0xB6: load(cpu.X, read(zpY())); break;
                case 0xAE: load(cpu.X, read(abs())); break;
                case 0xBE: load(cpu.X, read(absY())); break;
                case 0xA0: load(cpu.Y, fetch()); break;
                case 0xA4: load(cpu.Y, read(zp())); break;
                case 0xB4: load(cpu.Y, read(zpX())); break;
                case 0xAC: load(cpu.Y, read(abs())); break;
                case 0xBC: load(cpu.Y, read(absX())); break;

                // Stores
                case 0x85: write(zp(), cpu.A); break;
                case 0x95: write(zpX(), cpu.A); break;
                case 0x8D: write(abs(), cpu.A); break;
                case 0x9D: write(absX(), cpu.A); break;
                case 0x99: write(absY(), cpu.A); break;
                case 0x81: write(indX(), cpu.A); break;
                case 0x91: write(indY(), cpu.A); break;
                case 0x86: write(zp(), cpu.X); break;
                case 0x96: write(zpY(), cpu.X); break;
                case 0x8E: write(abs(), cpu.X); break;
                case 0x84: write(zp(), cpu.Y); break;
                case 0x94: write(zpX(), cpu.Y); break;
                case 0x8C: write(abs(), cpu.Y); break;

                // Transfers
                case 0xAA: load(cpu.X, cpu.A); break;
                case 0xA8: load(cpu.Y, cpu.A); break;
                case 0x8A: load(cpu.A, cpu.X); break;
                case 0x98: load(cpu.A, cpu.Y); break;
                case 0xBA: load(cpu.X, cpu.S); break;
                case 0x9A: cpu.S = cpu.X; break;

                // Logic
                case 0x09: ora(fetch()); break;
                case 0x05: ora(read(zp())); break;
                case 0x15: ora(read(zpX())); break;
                case 0x0D: ora(read(abs())); break;
                case 0x1D: ora(read(absX())); break;
                case 0x19: ora(read(absY())); break;
                case 0x01: ora(read(indX())); break;
                case 0x11: ora(read(indY())); break;
                case 0x29: andA(fetch()); break;
                case 0x25: andA(read(zp())); break;
                case 0x35: andA(read(zpX())); break;
                case 0x2D: andA(read(abs())); break;
                case 0x3D: andA(read(absX())); break;
                case 0x39: andA(read(absY())); break;
                case 0x21: andA(read(indX())); break;
                case 0x31: andA(read(indY())); break;
                case 0x49: eor(fetch()); break;
                case 0x45: eor(read(zp())); break;
                case 0x55: eor(read(zpX())); break;
                case 0x4D: eor(read(abs())); break;
                case 0x5D: eor(read(absX())); break;
                case 0x59: eor(read(absY())); break;
                case 0x41: eor(read(indX())); break;
                case 0x51: eor(read(indY())); break;
                case 0x24: bit(read(zp())); break;
                case 0x2C: bit(read(abs())); break;

                // Arithmetic
                case 0x69: adc(fetch()); break;
                case 0x65: adc(read(zp())); break;
                case 0x75: adc(read(zpX())); break;
                case 0x6D: adc(read(abs())); break;
                case 0x7D: adc(read(absX())); break;
                case 0x79: adc(read(absY())); break;
                case 0x61: adc(read(indX())); break;
                case 0x71: adc(read(indY())); break;
                case 0xE9: sbc(fetch()); break;
                case 0xE5: sbc(read(zp())); break;
                case 0xF5: sbc(read(zpX())); break;
                case 0xED: sbc(read(abs())); break;
                case 0xFD: sbc(read(absX())); break;
                case 0xF9: sbc(read(absY())); break;
                case 0xE1: sbc(read(indX())); break;
                case 0xF1: sbc(read(indY())); break;

                // Comparisons
                case 0xC9: compare(cpu.A, fetch()); break;
                case 0xC5: compare(cpu.A, read(zp())); break;
                case 0xD5: compare(cpu.A, read(zpX())); break;
                case 0xCD: compare(cpu.A, read(abs())); break;
                case 0xDD: compare(cpu.A, read(absX())); break;
                case 0xD9: compare(cpu.A, read(absY())); break;
                case 0xC1: compare(cpu.A, read(indX())); break;
                case 0xD1: compare(cpu.A, read(indY())); break;
                case 0xE0: compare(cpu.X, fetch()); break;
                case 0xE4: compare(cpu.X, read(zp())); break;
                case 0xEC: compare(cpu.X, read(abs())); break;
                case 0xC0: compare(cpu.Y, fetch()); break;
                case 0xC4: compare(cpu.Y, read(zp())); break;
                case 0xCC: compare(cpu.Y, read(abs())); break;

                // Increments and decrements
                case 0xE6: modify(zp(), inc); break;
                case 0xF6: modify(zpX(), inc); break;
                case 0xEE: modify(abs(), inc); break;
                case 0xFE: modify(absX(), inc); break;
                case 0xC6: modify(zp(), dec); break;
                case 0xD6: modify(zpX(), dec); break;
                case 0xCE: modify(abs(), dec); break;
                case 0xDE: modify(absX(), dec); break;
                case 0xE8: cpu.X = inc(cpu.X); break;
                case 0xC8: cpu.Y = inc(cpu.Y); break;
                case 0xCA: cpu.X = dec(cpu.X); break;
                case 0x88: cpu.Y = dec(cpu.Y); break;

                // Shifts and rotates
                case 0x0A: cpu.A = asl(cpu.A); break;
                case 0x06: modify(zp(), asl); break;
                case 0x16: modify(zpX(), asl); break;
                case 0x0E: modify(abs(), asl); break;
                case 0x1E: modify(absX(), asl); break;
                case 0x4A: cpu.A = lsr(cpu.A); break;
                case 0x46: modify(zp(), lsr); break;
                case 0x56: modify(zpX(), lsr); break;
                case 0x4E: modify(abs(), lsr); break;
                case 0x5E: modify(absX(), lsr); break;
                case 0x2A: cpu.A = rol(cpu.A); break;
                case 0x26: modify(zp(), rol); break;
                case 0x36: modify(zpX(), rol); break;
                case 0x2E: modify(abs(), rol); break;
                case 0x3E: modify(absX(), rol); break;
                case 0x6A: cpu.A = ror(cpu.A); break;
                case 0x66: modify(zp(), ror); break;
                case 0x76: modify(zpX(), ror); break;
                case 0x6E: modify(abs(), ror); break;
                case 0x7E: modify(absX(), ror); break;

                // Branches
                case 0x10: branch(!(cpu.P & kFlagN)); break;
                case 0x30: branch(cpu.P & kFlagN); break;
                case 0x50: branch(!(cpu.P & kFlagV)); break;
                case 0x70: branch(cpu.P & kFlagV); break;
                case 0x90: branch(!(cpu.P & kFlagC)); break;
                case 0xB0: branch(cpu.P & kFlagC); break;
                case 0xD0: branch(!(cpu.P & kFlagZ)); break;
                case 0xF0: branch(cpu.P & kFlagZ); break;

                // Jumps and subroutines
                case 0x4C: cpu.PC = fetchWord(); break;
                case 0x6C: {
                    // The pointer's high byte comes from p + 1 in 16 bits, across a page.
                    const uint16_t p = fetchWord();
                    cpu.PC = ReadVector(bus, p);
                    break;
                }
                case 0x20: {
                    // The pushed return address is that of the instruction's last byte.
                    const uint8_t lo = fetch();
                    const uint8_t hi = bus.BusFetch(cpu.PC);
                    Push(cpu, bus, static_cast<uint8_t>(cpu.PC >> 8));
                    Push(cpu, bus, static_cast<uint8_t>(cpu.PC));
                    cpu.PC = static_cast<uint16_t>(hi << 8 | lo);
                    break;
                }
                case 0x60: {
                    const uint8_t lo = Pull(cpu, bus);
                    const uint8_t hi = Pull(cpu, bus);
                    cpu.PC = static_cast<uint16_t>((hi << 8 | lo) + 1);
                    break;
                }
                case 0x40: {
                    cpu.P = static_cast<uint8_t>(Pull(cpu, bus) | kFlag5);
                    const uint8_t lo = Pull(cpu, bus);
                    const uint8_t hi = Pull(cpu, bus);
                    cpu.PC = static_cast<uint16_t>(hi << 8 | lo);
                    break;
                }
                case 0x00:
                    ++cpu.PC;
                    Push(cpu, bus, static_cast<uint8_t>(cpu.PC >> 8));
                    Push(cpu, bus, static_cast<uint8_t>(cpu.PC));
                    Push(cpu, bus, static_cast<uint8_t>(cpu.P | kFlagB));
                    cpu.P = static_cast<uint8_t>((cpu.P | kFlagI) & ~kFlagD);
                    cpu.PC = ReadVector(bus, 0xFFFE);
                    break;

                // Stack
                case 0x48: Push(cpu, bus, cpu.A); break;
                case 0x08: Push(cpu, bus, cpu.P); break;
                case 0x68: load(cpu.A, Pull(cpu, bus)); break;
                case 0x28: {
                    const uint8_t v = Pull(cpu, bus);
                    if (cpu.PendingEvent != leNone && !(v & kFlagI) && (cpu.P & kFlagI)) {
                        ArmDelivery(cpu);
                    }
                    cpu.P = static_cast<uint8_t>(v | kFlag5);
                    break;
                }

                // Status flags
                case 0x18: flag(kFlagC, false); break;
                case 0x38: flag(kFlagC, true); break;
                case 0xD8: flag(kFlagD, false); break;
                case 0xF8: flag(kFlagD, true); break;
                case 0xB8: flag(kFlagV, false); break;
                case 0x78: flag(kFlagI, true); break;
                case 0x58:
                    if (cpu.PendingEvent != leNone && (cpu.P & kFlagI)) ArmDelivery(cpu);
                    flag(kFlagI, false);
                    break;

                // $EA and every undocumented opcode: one byte, no effect beyond its cycles.
                default: break;
            }
        } while (cpu.CyclesLeft > 0);

        // End of the line, or of the one-cycle countdown before a deferred interrupt.
        LineEvent event;
        if (cpu.DeliverPending) {
            event = static_cast<LineEvent>(cpu.PendingEvent);
            cpu.CyclesLeft += cpu.SavedCyclesLeft - 1;
            cpu.DeliverPending = false;
        } else {
            event = bus.LineTick();
            // Reloaded, not added to: an overrun of the line is dropped.
            cpu.CyclesLeft = cpu.LineBudget;
        }
        if (event == leStop) return cpu.PC;
        if (event != leNone) CpuInterrupt(cpu, bus, event);
    }
}

#undef MF6502_ALWAYS_INLINE
