// 6502 processor core: register record, reset, interrupt entry, the per-line run loop and all
// 256 opcodes. A template over its bus so that BusFetch/BusRead/BusWrite inline into the loop.
#pragma once

#include <array>
#include <concepts>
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

// A block of memory that opcode and operand fetches may read directly (see HasCodeWindows):
// the byte for address A is base[A - start] for start <= A < start + size.
struct CodeWindow {
    const uint8_t* base;
    uint16_t start;
    uint32_t size;
};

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

// Regs is the record or the windowed loop's copy of its registers.
template <class Regs, class Bus>
MF6502_ALWAYS_INLINE inline void Push(Regs& cpu, Bus& bus, unsigned value) {
    bus.BusWrite(static_cast<uint16_t>(0x0100 + cpu.S), static_cast<uint8_t>(value));
    cpu.S = static_cast<uint8_t>(cpu.S - 1);
}

template <class Regs, class Bus>
MF6502_ALWAYS_INLINE inline uint8_t Pull(Regs& cpu, Bus& bus) {
    cpu.S = static_cast<uint8_t>(cpu.S + 1);
    return bus.BusFetch(static_cast<uint16_t>(0x0100 + cpu.S));
}

template <class Bus>
MF6502_ALWAYS_INLINE inline uint16_t ReadVector(Bus& bus, uint16_t vector) {
    const uint8_t lo = bus.BusRead(vector);
    const uint8_t hi = bus.BusRead(static_cast<uint16_t>(vector + 1));
    return static_cast<uint16_t>(hi << 8 | lo);
}

template <class Regs>
MF6502_ALWAYS_INLINE inline void SetNZ(Regs& cpu, uint8_t r) {
    cpu.P = static_cast<uint8_t>((cpu.P & 0x7D) | FlagTable[r]);
}

// CLI or PLP is about to clear I while an interrupt waits: run one more instruction on a
// one-cycle countdown, then deliver it with the line's real count restored.
MF6502_ALWAYS_INLINE inline void ArmDelivery(CpuState& cpu) {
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

namespace mf6502_detail {

// The opcode bodies, shared by both run loops below. Core supplies the register record `r`,
// the bus `bus`, and the program-counter side: Fetch (next operand byte), Peek (the byte at PC
// without advancing), FetchWord, Skip (PC + 1), PC, Jump and Branch.
template <class Core>
MF6502_ALWAYS_INLINE inline void Execute(Core& c, uint8_t op) {
    auto& r = c.r;
    auto& bus = c.bus;

    // --- Operands and effective addresses ---------------------------------------------------
    auto fetch = [&]() MF6502_ALWAYS_INLINE -> uint8_t { return c.Fetch(); };
    auto zp = [&]() MF6502_ALWAYS_INLINE -> uint16_t { return c.Fetch(); };
    auto zpX = [&]() MF6502_ALWAYS_INLINE -> uint16_t {
        return static_cast<uint8_t>(c.Fetch() + r.X);
    };
    auto zpY = [&]() MF6502_ALWAYS_INLINE -> uint16_t {
        return static_cast<uint8_t>(c.Fetch() + r.Y);
    };
    auto abs = [&]() MF6502_ALWAYS_INLINE -> uint16_t { return c.FetchWord(); };
    auto absX = [&]() MF6502_ALWAYS_INLINE -> uint16_t {
        return static_cast<uint16_t>(c.FetchWord() + r.X);
    };
    auto absY = [&]() MF6502_ALWAYS_INLINE -> uint16_t {
        return static_cast<uint16_t>(c.FetchWord() + r.Y);
    };
    // The pointer's second byte is at z + 1 as a 16-bit sum: z = $FF reads it from $0100.
    auto pointerAt = [&](uint16_t z) MF6502_ALWAYS_INLINE -> uint16_t {
        const uint8_t lo = bus.BusFetch(z);
        const uint8_t hi = bus.BusFetch(static_cast<uint16_t>(z + 1));
        return static_cast<uint16_t>(hi << 8 | lo);
    };
    auto indX = [&]() MF6502_ALWAYS_INLINE -> uint16_t {
        return pointerAt(static_cast<uint8_t>(c.Fetch() + r.X));
    };
    auto indY = [&]() MF6502_ALWAYS_INLINE -> uint16_t {
        return static_cast<uint16_t>(pointerAt(c.Fetch()) + r.Y);
    };
    auto read = [&](uint16_t ea) MF6502_ALWAYS_INLINE -> uint8_t { return c.Read(ea); };
    auto write = [&](uint16_t ea, unsigned value)
                     MF6502_ALWAYS_INLINE { c.Write(ea, static_cast<uint8_t>(value)); };

    // --- Operations -------------------------------------------------------------------------
    // Registers are bytes in the record and byte values in full words in the windowed loop.
    auto load = [&](auto& reg, unsigned value) MF6502_ALWAYS_INLINE {
        reg = static_cast<uint8_t>(value);
        SetNZ(r, static_cast<uint8_t>(value));
    };
    auto ora = [&](uint8_t m) MF6502_ALWAYS_INLINE { load(r.A, static_cast<uint8_t>(r.A | m)); };
    auto andA = [&](uint8_t m) MF6502_ALWAYS_INLINE { load(r.A, static_cast<uint8_t>(r.A & m)); };
    auto eor = [&](uint8_t m) MF6502_ALWAYS_INLINE { load(r.A, static_cast<uint8_t>(r.A ^ m)); };
    auto bit = [&](uint8_t m) MF6502_ALWAYS_INLINE {
        r.P = static_cast<uint8_t>((r.P & 0x3D) | (m & 0xC0) | ((r.A & m) ? 0 : kFlagZ));
    };
    auto compare = [&](unsigned reg, uint8_t m) MF6502_ALWAYS_INLINE {
        const int d = static_cast<int>(reg) - m;
        r.P = static_cast<uint8_t>((r.P & 0x7C) | FlagTable[static_cast<uint8_t>(d)] |
                                   (d >= 0 ? kFlagC : 0));
    };
    auto adc = [&](uint8_t m) MF6502_ALWAYS_INLINE {
        const int carry = r.P & kFlagC;
        if (r.P & kFlagD) {
            // Decimal: digit by digit; N, V and Z keep their values.
            uint8_t lo = static_cast<uint8_t>((r.A & 0x0F) + (m & 0x0F) + carry);
            uint8_t hi = static_cast<uint8_t>((r.A >> 4) + (m >> 4));
            if (lo > 9) {
                lo = static_cast<uint8_t>(lo + 6);
                ++hi;
            }
            if (hi > 9) hi = static_cast<uint8_t>(hi + 6);
            r.A = static_cast<uint8_t>((hi << 4) | (lo & 0x0F));
            r.P = static_cast<uint8_t>((r.P & ~kFlagC) | (hi > 15 ? kFlagC : 0));
            return;
        }
        const int t = r.A + m + carry;
        const uint8_t result = static_cast<uint8_t>(t);
        const bool overflow = (~(r.A ^ m) & (r.A ^ result) & 0x80) != 0;
        r.P = static_cast<uint8_t>((r.P & 0x3C) | FlagTable[result] | (overflow ? kFlagV : 0) |
                                   (t > 0xFF ? kFlagC : 0));
        r.A = result;
    };
    auto sbc = [&](uint8_t m) MF6502_ALWAYS_INLINE {
        const int borrowIn = 1 - (r.P & kFlagC);
        if (r.P & kFlagD) {
            // Decimal: a digit that went below zero shows as bit 4 of its 8-bit difference.
            uint8_t lo = static_cast<uint8_t>((r.A & 0x0F) - (m & 0x0F) - borrowIn);
            int borrow = 0;
            if (lo & 0x10) {
                lo = static_cast<uint8_t>(lo - 6);
                borrow = 1;
            }
            uint8_t hi = static_cast<uint8_t>((r.A >> 4) - (m >> 4) - borrow);
            if (hi & 0x10) hi = static_cast<uint8_t>(hi - 6);
            r.A = static_cast<uint8_t>((hi << 4) | (lo & 0x0F));
            r.P = static_cast<uint8_t>((r.P & ~kFlagC) | (hi > 15 ? 0 : kFlagC));
            return;
        }
        const int t = r.A - m - borrowIn;
        const uint8_t result = static_cast<uint8_t>(t);
        const bool overflow = ((r.A ^ m) & (r.A ^ result) & 0x80) != 0;
        r.P = static_cast<uint8_t>((r.P & 0x3C) | FlagTable[result] | (overflow ? kFlagV : 0) |
                                   (t >= 0 ? kFlagC : 0));
        r.A = result;
    };
    // Shifts set C from the bit shifted out and N, Z from the result.
    auto shiftResult = [&](uint8_t result, bool carryOut) MF6502_ALWAYS_INLINE -> uint8_t {
        r.P = static_cast<uint8_t>((r.P & 0x7C) | FlagTable[result] | (carryOut ? kFlagC : 0));
        return result;
    };
    auto asl = [&](unsigned v) MF6502_ALWAYS_INLINE {
        return shiftResult(static_cast<uint8_t>(v << 1), v & 0x80);
    };
    auto lsr = [&](unsigned v) MF6502_ALWAYS_INLINE {
        return shiftResult(static_cast<uint8_t>(v >> 1), v & 0x01);
    };
    auto rol = [&](unsigned v) MF6502_ALWAYS_INLINE {
        return shiftResult(static_cast<uint8_t>((v << 1) | (r.P & kFlagC)), v & 0x80);
    };
    auto ror = [&](unsigned v) MF6502_ALWAYS_INLINE {
        return shiftResult(static_cast<uint8_t>((v >> 1) | ((r.P & kFlagC) << 7)), v & 0x01);
    };
    auto inc = [&](unsigned v) MF6502_ALWAYS_INLINE -> uint8_t {
        const uint8_t result = static_cast<uint8_t>(v + 1);
        SetNZ(r, result);
        return result;
    };
    auto dec = [&](unsigned v) MF6502_ALWAYS_INLINE -> uint8_t {
        const uint8_t result = static_cast<uint8_t>(v - 1);
        SetNZ(r, result);
        return result;
    };
    // Read once, write the result once: no dummy write of the old value.
    auto modify = [&](uint16_t ea, auto operation)
                      MF6502_ALWAYS_INLINE { write(ea, operation(read(ea))); };
    auto branch = [&](bool taken) MF6502_ALWAYS_INLINE {
        if (!taken) {
            c.Skip();
            return;
        }
        c.Branch(static_cast<int8_t>(c.Fetch()));
        --r.CyclesLeft;
    };
    auto flag = [&](uint8_t bits, bool set) MF6502_ALWAYS_INLINE {
        r.P = static_cast<uint8_t>(set ? (r.P | bits) : (r.P & ~bits));
    };

    switch (op) {
        // Loads
        case 0xA9: load(r.A, fetch()); break;
        case 0xA5: load(r.A, read(zp())); break;
        case 0xB5: load(r.A, read(zpX())); break;
        case 0xAD: load(r.A, read(abs())); break;
        case 0xBD: load(r.A, read(absX())); break;
        case 0xB9: load(r.A, read(absY())); break;
        case 0xA1: load(r.A, read(indX())); break;
        case 0xB1: load(r.A, read(indY())); break;
        case 0xA2: load(r.X, fetch()); break;
        case 0xA6: load(r.X, read(zp())); break;
        case 0xB6: load(r.X, read(zpY())); break;
        case 0xAE: load(r.X, read(abs())); break;
        case 0xBE: load(r.X, read(absY())); break;
        case 0xA0: load(r.Y, fetch()); break;
        case 0xA4: load(r.Y, read(zp())); break;
        case 0xB4: load(r.Y, read(zpX())); break;
        case 0xAC: load(r.Y, read(abs())); break;
        case 0xBC: load(r.Y, read(absX())); break;

        // Stores
        case 0x85: write(zp(), r.A); break;
        case 0x95: write(zpX(), r.A); break;
        case 0x8D: write(abs(), r.A); break;
        case 0x9D: write(absX(), r.A); break;
        case 0x99: write(absY(), r.A); break;
        case 0x81: write(indX(), r.A); break;
        case 0x91: write(indY(), r.A); break;
        case 0x86: write(zp(), r.X); break;
        case 0x96: write(zpY(), r.X); break;
        case 0x8E: write(abs(), r.X); break;
        case 0x84: write(zp(), r.Y); break;
        case 0x94: write(zpX(), r.Y); break;
        case 0x8C: write(abs(), r.Y); break;

        // Transfers
        case 0xAA: load(r.X, r.A); break;
        case 0xA8: load(r.Y, r.A); break;
        case 0x8A: load(r.A, r.X); break;
        case 0x98: load(r.A, r.Y); break;
        case 0xBA: load(r.X, r.S); break;
        case 0x9A: r.S = r.X; break;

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
        case 0xC9: compare(r.A, fetch()); break;
        case 0xC5: compare(r.A, read(zp())); break;
        case 0xD5: compare(r.A, read(zpX())); break;
        case 0xCD: compare(r.A, read(abs())); break;
        case 0xDD: compare(r.A, read(absX())); break;
        case 0xD9: compare(r.A, read(absY())); break;
        case 0xC1: compare(r.A, read(indX())); break;
        case 0xD1: compare(r.A, read(indY())); break;
        case 0xE0: compare(r.X, fetch()); break;
        case 0xE4: compare(r.X, read(zp())); break;
        case 0xEC: compare(r.X, read(abs())); break;
        case 0xC0: compare(r.Y, fetch()); break;
        case 0xC4: compare(r.Y, read(zp())); break;
        case 0xCC: compare(r.Y, read(abs())); break;

        // Increments and decrements
        case 0xE6: modify(zp(), inc); break;
        case 0xF6: modify(zpX(), inc); break;
        case 0xEE: modify(abs(), inc); break;
        case 0xFE: modify(absX(), inc); break;
        case 0xC6: modify(zp(), dec); break;
        case 0xD6: modify(zpX(), dec); break;
        case 0xCE: modify(abs(), dec); break;
        case 0xDE: modify(absX(), dec); break;
        case 0xE8: r.X = inc(r.X); break;
        case 0xC8: r.Y = inc(r.Y); break;
        case 0xCA: r.X = dec(r.X); break;
        case 0x88: r.Y = dec(r.Y); break;

        // Shifts and rotates
        case 0x0A: r.A = asl(r.A); break;
        case 0x06: modify(zp(), asl); break;
        case 0x16: modify(zpX(), asl); break;
        case 0x0E: modify(abs(), asl); break;
        case 0x1E: modify(absX(), asl); break;
        case 0x4A: r.A = lsr(r.A); break;
        case 0x46: modify(zp(), lsr); break;
        case 0x56: modify(zpX(), lsr); break;
        case 0x4E: modify(abs(), lsr); break;
        case 0x5E: modify(absX(), lsr); break;
        case 0x2A: r.A = rol(r.A); break;
        case 0x26: modify(zp(), rol); break;
        case 0x36: modify(zpX(), rol); break;
        case 0x2E: modify(abs(), rol); break;
        case 0x3E: modify(absX(), rol); break;
        case 0x6A: r.A = ror(r.A); break;
        case 0x66: modify(zp(), ror); break;
        case 0x76: modify(zpX(), ror); break;
        case 0x6E: modify(abs(), ror); break;
        case 0x7E: modify(absX(), ror); break;

        // Branches
        case 0x10: branch(!(r.P & kFlagN)); break;
        case 0x30: branch(r.P & kFlagN); break;
        case 0x50: branch(!(r.P & kFlagV)); break;
        case 0x70: branch(r.P & kFlagV); break;
        case 0x90: branch(!(r.P & kFlagC)); break;
        case 0xB0: branch(r.P & kFlagC); break;
        case 0xD0: branch(!(r.P & kFlagZ)); break;
        case 0xF0: branch(r.P & kFlagZ); break;

        // Jumps and subroutines
        case 0x4C: c.Jump(c.FetchWord()); break;
        case 0x6C: {
            // The pointer's high byte comes from p + 1 in 16 bits, across a page.
            const uint16_t p = c.FetchWord();
            const uint8_t lo = c.Read(p);
            const uint8_t hi = c.Read(static_cast<uint16_t>(p + 1));
            c.Jump(static_cast<uint16_t>(hi << 8 | lo));
            break;
        }
        case 0x20: {
            // The pushed return address is that of the instruction's last byte.
            const uint8_t lo = c.Fetch();
            const uint8_t hi = c.Peek();
            const uint16_t last = c.PC();
            Push(r, c.bus, static_cast<uint8_t>(last >> 8));
            Push(r, c.bus, static_cast<uint8_t>(last));
            c.Jump(static_cast<uint16_t>(hi << 8 | lo));
            break;
        }
        case 0x60: {
            const uint8_t lo = Pull(r, c.bus);
            const uint8_t hi = Pull(r, c.bus);
            c.Jump(static_cast<uint16_t>((hi << 8 | lo) + 1));
            break;
        }
        case 0x40: {
            r.P = static_cast<uint8_t>(Pull(r, c.bus) | kFlag5);
            const uint8_t lo = Pull(r, c.bus);
            const uint8_t hi = Pull(r, c.bus);
            c.Jump(static_cast<uint16_t>(hi << 8 | lo));
            break;
        }
        case 0x00: {
            c.Skip();
            const uint16_t next = c.PC();
            Push(r, c.bus, static_cast<uint8_t>(next >> 8));
            Push(r, c.bus, static_cast<uint8_t>(next));
            Push(r, c.bus, static_cast<uint8_t>(r.P | kFlagB));
            r.P = static_cast<uint8_t>((r.P | kFlagI) & ~kFlagD);
            c.Jump(ReadVector(c.bus, 0xFFFE));
            break;
        }

        // Stack
        case 0x48: Push(r, c.bus, r.A); break;
        case 0x08: Push(r, c.bus, r.P); break;
        case 0x68: load(r.A, Pull(r, c.bus)); break;
        case 0x28: {
            const uint8_t v = Pull(r, c.bus);
            if (c.Pending() != leNone && !(v & kFlagI) && (r.P & kFlagI)) {
                c.Arm();
            }
            r.P = static_cast<uint8_t>(v | kFlag5);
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
            if (c.Pending() != leNone && (r.P & kFlagI)) c.Arm();
            flag(kFlagI, false);
            break;

        // $EA and every undocumented opcode: one byte, no effect beyond its cycles. All 256 values
        // have a case, so the dispatch needs no range check.
        case 0x02:
        case 0x03:
        case 0x04:
        case 0x07:
        case 0x0B:
        case 0x0C:
        case 0x0F:
        case 0x12:
        case 0x13:
        case 0x14:
        case 0x17:
        case 0x1A:
        case 0x1B:
        case 0x1C:
        case 0x1F:
        case 0x22:
        case 0x23:
        case 0x27:
        case 0x2B:
        case 0x2F:
        case 0x32:
        case 0x33:
        case 0x34:
        case 0x37:
        case 0x3A:
        case 0x3B:
        case 0x3C:
        case 0x3F:
        case 0x42:
        case 0x43:
        case 0x44:
        case 0x47:
        case 0x4B:
        case 0x4F:
        case 0x52:
        case 0x53:
        case 0x54:
        case 0x57:
        case 0x5A:
        case 0x5B:
        case 0x5C:
        case 0x5F:
        case 0x62:
        case 0x63:
        case 0x64:
        case 0x67:
        case 0x6B:
        case 0x6F:
        case 0x72:
        case 0x73:
        case 0x74:
        case 0x77:
        case 0x7A:
        case 0x7B:
        case 0x7C:
        case 0x7F:
        case 0x80:
        case 0x82:
        case 0x83:
        case 0x87:
        case 0x89:
        case 0x8B:
        case 0x8F:
        case 0x92:
        case 0x93:
        case 0x97:
        case 0x9B:
        case 0x9C:
        case 0x9E:
        case 0x9F:
        case 0xA3:
        case 0xA7:
        case 0xAB:
        case 0xAF:
        case 0xB2:
        case 0xB3:
        case 0xB7:
        case 0xBB:
        case 0xBF:
        case 0xC2:
        case 0xC3:
        case 0xC7:
        case 0xCB:
        case 0xCF:
        case 0xD2:
        case 0xD3:
        case 0xD4:
        case 0xD7:
        case 0xDA:
        case 0xDB:
        case 0xDC:
        case 0xDF:
        case 0xE2:
        case 0xE3:
        case 0xE7:
        case 0xEA:
        case 0xEB:
        case 0xEF:
        case 0xF2:
        case 0xF3:
        case 0xF4:
        case 0xF7:
        case 0xFA:
        case 0xFB:
        case 0xFC:
        case 0xFF: break;
        default: __builtin_unreachable();
    }
}

// Program counter and memory side of the record-based loop: every register stays in the
// record, so any bus may look at it during an access.
template <class Bus>
struct RecordCore {
    CpuState& r;
    Bus& bus;
    MF6502_ALWAYS_INLINE uint8_t Fetch() { return bus.BusFetch(r.PC++); }
    MF6502_ALWAYS_INLINE uint8_t Peek() { return bus.BusFetch(r.PC); }
    MF6502_ALWAYS_INLINE uint16_t FetchWord() {
        const uint8_t lo = Fetch();
        const uint8_t hi = Fetch();
        return static_cast<uint16_t>(hi << 8 | lo);
    }
    MF6502_ALWAYS_INLINE void Skip() { ++r.PC; }
    MF6502_ALWAYS_INLINE uint16_t PC() const { return r.PC; }
    MF6502_ALWAYS_INLINE void Jump(uint16_t address) { r.PC = address; }
    MF6502_ALWAYS_INLINE void Branch(int8_t offset) { r.PC = static_cast<uint16_t>(r.PC + offset); }
    MF6502_ALWAYS_INLINE uint8_t Read(uint16_t address) { return bus.BusRead(address); }
    MF6502_ALWAYS_INLINE void Write(uint16_t address, uint8_t value) {
        bus.BusWrite(address, value);
    }
    MF6502_ALWAYS_INLINE uint8_t Pending() const { return r.PendingEvent; }
    MF6502_ALWAYS_INLINE void Arm() { ArmDelivery(r); }
};

// Fetches, charges and executes one instruction on the record.
template <class Bus>
MF6502_ALWAYS_INLINE inline void StepRecord(CpuState& cpu, Bus& bus) {
    RecordCore<Bus> core{cpu, bus};
    const uint8_t op = bus.BusFetch(cpu.PC++);
    cpu.CyclesLeft -= CycleTable[op];
    Execute(core, op);
}

// The windowed loop's rare step on the record, kept out of its body.
template <class Bus>
[[gnu::noinline, gnu::cold]] void StepRecordCold(CpuState& cpu, Bus& bus) {
    StepRecord(cpu, bus);
}

// End of the line, or of the one-cycle countdown before a deferred interrupt; false on leStop.
template <class Bus>
[[gnu::noinline]] bool EndOfLine(CpuState& cpu, Bus& bus) {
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
    if (event == leStop) return false;
    if (event != leNone) CpuInterrupt(cpu, bus, event);
    return true;
}

// A bus may hand the core the memory behind an address directly, for opcode and operand
// fetches:  bool CodeWindowAt(uint16_t address, CodeWindow& window)  fills `window` with the
// bytes that BusFetch would give for the aligned block around the address, or answers false.
// Such a bus also promises that BusFetch, BusRead and BusWrite never look at or change the
// processor record (only LineTick may) and that its memory changes only through BusWrite, a
// read for which  static bool ReadMayHaveEffects(uint16_t)  answers true, or a LineTick that
// changes its counter  MemoryEpoch; and it names with  static bool WriteMayRemap(uint16_t)  the
// writes after which its windows may show other memory. It may also offer
//  bool ReadRepeats(uint16_t)  for a port read that, right now, changes nothing and would give
// the same value again until a write, another port read or a LineTick that changes MemoryEpoch:
// such a read does not break a waiting loop's fixed point.
template <class Bus>
concept HasCodeWindows = requires(Bus& bus, uint16_t address, CodeWindow& window) {
    { bus.CodeWindowAt(address, window) } -> std::same_as<bool>;
    { Bus::WriteMayRemap(address) } -> std::same_as<bool>;
    { Bus::ReadMayHaveEffects(address) } -> std::same_as<bool>;
    { bus.MemoryEpoch } -> std::convertible_to<uint32_t>;
};

// Program counter and memory side of the windowed loop. The registers live in a local copy of
// the record (so the compiler keeps them in machine registers) that is written back before
// every LineTick; PC is an offset into the current code window, so a fetch is one indexed load.
template <class Bus>
struct WindowCore {
    // The registers that the opcodes use; the rest of the record stays in place. Each holds a
    // byte value in a full word, which the compiler keeps in a machine register of its own.
    struct Registers {
        unsigned A, P, X, Y, S;
        int32_t CyclesLeft;
    };
    Registers r;
    Bus& bus;
    CpuState& cpu;
    const uint8_t* base = nullptr;  // the window's first byte
    uint32_t offset = 0;            // PC - start, as an unsigned offset into the window
    uint32_t safeEnd = 0;           // largest offset from which a whole instruction fits
    uint16_t start = 0;             // address of the window's first byte
    uint32_t effects = 0;           // writes and port reads so far (see LoopBack)

    // Where a backward branch was last taken, and from the second time in a row with nothing
    // done in between, with what registers and cycle count.
    struct LoopMark {
        const uint8_t* base = nullptr;
        uint32_t offset = 0;
        uint32_t effects = 0;
        bool armed = false;
        int32_t cyclesLeft = 0;
        unsigned A = 0, P = 0, X = 0, Y = 0, S = 0;
    };
    LoopMark mark;

    WindowCore(CpuState& record, Bus& b) : bus(b), cpu(record) { Load(); }

    // Points the fetches at the window around `address`. Without a window, every instruction
    // takes the record path (offset 1 > safeEnd 0).
    MF6502_ALWAYS_INLINE void Enter(uint16_t address) {
        CodeWindow window;
        if (bus.CodeWindowAt(address, window) && window.size >= 3) {
            base = window.base;
            start = window.start;
            offset = static_cast<uint16_t>(address - window.start);
            safeEnd = window.size - 3u;
        } else {
            start = static_cast<uint16_t>(address - 1);
            offset = 1;
            safeEnd = 0;
        }
    }
    // An offset past safeEnd (also one that a branch took below zero) leaves the window.
    MF6502_ALWAYS_INLINE bool InWindow() const { return offset <= safeEnd; }

    MF6502_ALWAYS_INLINE uint8_t Fetch() { return base[offset++]; }
    MF6502_ALWAYS_INLINE uint8_t Peek() { return base[offset]; }
    MF6502_ALWAYS_INLINE uint16_t FetchWord() {
        const uint16_t word = static_cast<uint16_t>(base[offset + 1] << 8 | base[offset]);
        offset += 2;
        return word;
    }
    MF6502_ALWAYS_INLINE void Skip() { ++offset; }
    MF6502_ALWAYS_INLINE uint16_t PC() const { return static_cast<uint16_t>(start + offset); }
    MF6502_ALWAYS_INLINE void Jump(uint16_t address) { Enter(address); }
    MF6502_ALWAYS_INLINE void Branch(int8_t offsetBy) {
        offset += static_cast<uint32_t>(offsetBy);
        if (offsetBy < 0) LoopBack();
    }
    MF6502_ALWAYS_INLINE uint8_t Read(uint16_t address) {
        if (Bus::ReadMayHaveEffects(address)) {
            if constexpr (requires { bus.ReadRepeats(address); }) {
                if (!bus.ReadRepeats(address)) ++effects;
            } else {
                ++effects;
            }
        }
        return bus.BusRead(address);
    }
    MF6502_ALWAYS_INLINE void Write(uint16_t address, uint8_t value) {
        ++effects;
        bus.BusWrite(address, value);
        if (Bus::WriteMayRemap(address)) Enter(PC());
    }

    // A backward branch taken again at the same place, with the same registers, and with no
    // write or port read since it was last taken: the loop's state is a fixed point, so every
    // further pass repeats that last one exactly (the registers, memory and path are the same;
    // only the cycle count falls). The passes that would end before the line does are skipped
    // by charging their cycles at once; the rest of the line runs as usual. Typically a program
    // waiting for the vertical blank's interrupt to change a counter in RAM.
    MF6502_ALWAYS_INLINE void LoopBack() {
        if (mark.effects != effects || mark.offset != offset || mark.base != base) {
            // A loop that writes or reads ports (other than repeatable reads) pays only this.
            mark.effects = effects;
            mark.offset = offset;
            mark.base = base;
            mark.armed = false;
            return;
        }
        if (mark.armed && mark.A == r.A && mark.P == r.P && mark.X == r.X && mark.Y == r.Y &&
            mark.S == r.S) [[unlikely]] {
            const int32_t pass = mark.cyclesLeft - r.CyclesLeft;
            if (pass > 0 && r.CyclesLeft > pass) r.CyclesLeft -= (r.CyclesLeft - 1) / pass * pass;
        } else {
            mark.armed = true;
            mark.A = r.A;
            mark.P = r.P;
            mark.X = r.X;
            mark.Y = r.Y;
            mark.S = r.S;
        }
        mark.cyclesLeft = r.CyclesLeft;
    }

    // PendingEvent changes only inside LineTick, so the record's value holds here.
    MF6502_ALWAYS_INLINE uint8_t Pending() const { return cpu.PendingEvent; }
    MF6502_ALWAYS_INLINE void Arm() {
        ++effects;
        cpu.DeliverPending = true;
        cpu.SavedCyclesLeft = r.CyclesLeft;
        r.CyclesLeft = 1;
    }

    MF6502_ALWAYS_INLINE void Store() {
        cpu.A = static_cast<uint8_t>(r.A);
        cpu.P = static_cast<uint8_t>(r.P);
        cpu.X = static_cast<uint8_t>(r.X);
        cpu.Y = static_cast<uint8_t>(r.Y);
        cpu.S = static_cast<uint8_t>(r.S);
        cpu.PC = PC();
        cpu.CyclesLeft = r.CyclesLeft;
    }
    MF6502_ALWAYS_INLINE void Load() {
        r.A = cpu.A;
        r.P = cpu.P;
        r.X = cpu.X;
        r.Y = cpu.Y;
        r.S = cpu.S;
        r.CyclesLeft = cpu.CyclesLeft;
        Enter(cpu.PC);
        mark.base = nullptr;  // anything may have changed on the record or in memory
    }
};

template <class Bus>
uint16_t CpuRunWindowed(CpuState& cpu, Bus& bus) {
    WindowCore<Bus> core(cpu, bus);
    for (;;) {
        do {
            if (!core.InWindow()) [[unlikely]] {
                core.Store();
                StepRecordCold(cpu, bus);
                core.Load();
                continue;
            }
            const uint8_t op = core.Fetch();
            core.r.CyclesLeft -= CycleTable[op];
            Execute(core, op);
        } while (core.r.CyclesLeft > 0);
        core.Store();
        // A plain line end (no interrupt, no call out to the host) leaves the program's memory
        // and registers as they were, so a waiting loop's mark survives it.
        const uint32_t epoch = bus.MemoryEpoch;
        const bool delivering = cpu.DeliverPending;
        const uint16_t pc = cpu.PC;
        const uint8_t s = cpu.S;
        const int32_t cyclesLeft = cpu.CyclesLeft;
        if (!EndOfLine(cpu, bus)) return cpu.PC;
        const bool plain = bus.MemoryEpoch == epoch && !delivering && cpu.PC == pc && cpu.S == s;
        const auto mark = core.mark;
        core.Load();
        if (plain) {
            core.mark = mark;
            core.mark.cyclesLeft += cpu.CyclesLeft - cyclesLeft;  // the reload moves both alike
        }
    }
}

}  // namespace mf6502_detail

template <class Bus>
uint16_t CpuRun(CpuState& cpu, Bus& bus) {
    using namespace mf6502_detail;
    if constexpr (HasCodeWindows<Bus>) {
        return CpuRunWindowed(cpu, bus);
    } else {
        // Every register lives in the record, never in a local, so that a command run inside
        // LineTick may reset the record or nest another CpuRun and this loop carries on from
        // it.
        for (;;) {
            do {
                StepRecord(cpu, bus);
            } while (cpu.CyclesLeft > 0);
            if (!EndOfLine(cpu, bus)) return cpu.PC;
        }
    }
}

#undef MF6502_ALWAYS_INLINE
