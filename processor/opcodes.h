// What each of the 256 opcodes does, written once for both run loops. A core supplies the
// registers `r`, the bus, the program-counter side (Fetch, Peek, FetchWord, Skip, PC, Jump,
// Branch, ChargeBranch), Read/Write, the stack (Push, Pull), the interrupt hooks (Pending,
// DeliverAfterNextInstruction) and the status flags (SetNZ, SetCarry, Carry, SetOverflow, SetBit,
// FlagN/Z/C/V/D/I, SetI, SetD, GetP, SetP); Operations builds addressing modes and instructions
// from those.
#pragma once

#include <cstdint>

#include "processor/cpu_state.h"

// The compiler would otherwise leave the larger opcode helpers out of line.
#define MF6502_ALWAYS_INLINE __attribute__((always_inline))

namespace mf6502_detail {

// A conditional branch that is not taken costs this much. RecordCore::ChargeBranch subtracts it
// from the whole cost because StepRecord has already charged the table's cycles with the opcode,
// while WindowCore charges the whole cost itself.
inline constexpr int32_t kBranchCycles = 2;
// If a table entry differed from the constant, the two loops would count different cycles for the
// same branch: one charges from the table, the other from the constant.
static_assert(CycleTable[0x10] == kBranchCycles && CycleTable[0x30] == kBranchCycles &&
              CycleTable[0x50] == kBranchCycles && CycleTable[0x70] == kBranchCycles &&
              CycleTable[0x90] == kBranchCycles && CycleTable[0xB0] == kBranchCycles &&
              CycleTable[0xD0] == kBranchCycles && CycleTable[0xF0] == kBranchCycles);

// The low five bits single out 10, 30, 50, 70, 90, B0, D0 and F0: 0xD0 & 0x1F is 0x10, but 0x18 &
// 0x1F is 0x18. The windowed loop asks this at compile time to leave out the table charge, which a
// branch makes through ChargeBranch instead.
constexpr bool IsBranch(uint8_t op) {
    return (op & 0x1F) == 0x10;
}

// Gives the 16-bit address stored low byte first at `vector`: bytes 0x00, 0x80 at 0xFFFC give
// 0x8000. Reset, interrupt entry and Brk take their new PC from here.
template <class Bus>
MF6502_ALWAYS_INLINE inline uint16_t ReadVector(Bus& bus, uint16_t vector) {
    const uint8_t lo = bus.BusRead(vector);
    const uint8_t hi = bus.BusRead(static_cast<uint16_t>(vector + 1));
    return static_cast<uint16_t>(hi << 8 | lo);
}

// Methods that fetch operands move the core's PC, so an opcode body calls its addressing method
// exactly once, with PC already past the opcode byte. Everything is inlined into the loop that
// owns the core.
template <class Core>
struct Operations {
    // A reference, so that changes to registers, PC and cycle count land in the loop's own core,
    // which has to outlive this object.
    Core& c;

    // --- Operands and effective addresses ---------------------------------------------------
    MF6502_ALWAYS_INLINE uint8_t Imm() { return c.Fetch(); }
    MF6502_ALWAYS_INLINE uint16_t Zp() { return c.Fetch(); }
    // The sum is cut to a byte, so indexing stays in page zero: operand 0xF0 with X = 0x20 gives
    // 0x0010, not 0x0110.
    MF6502_ALWAYS_INLINE uint16_t ZpX() { return static_cast<uint8_t>(c.Fetch() + c.r.X); }
    MF6502_ALWAYS_INLINE uint16_t ZpY() { return static_cast<uint8_t>(c.Fetch() + c.r.Y); }
    MF6502_ALWAYS_INLINE uint16_t Abs() { return c.FetchWord(); }
    // Wraps at 16 bits: 0xFFFF with X = 1 gives 0x0000. Crossing a page adds no cycle, as the cost
    // comes from CycleTable alone.
    MF6502_ALWAYS_INLINE uint16_t AbsX() { return static_cast<uint16_t>(c.FetchWord() + c.r.X); }
    MF6502_ALWAYS_INLINE uint16_t AbsY() { return static_cast<uint16_t>(c.FetchWord() + c.r.Y); }
    // The pointer's second byte is at z + 1 as a 16-bit sum: z = $FF reads it from $0100.
    MF6502_ALWAYS_INLINE uint16_t PointerAt(uint16_t z) {
        // Fetched from the bus directly, not through the core's Read, so the windowed core does
        // not count pointer bytes as port reads. Both callers pass a byte value, so z is at most
        // 0xFF.
        const uint8_t lo = c.bus.BusFetch(z);
        const uint8_t hi = c.bus.BusFetch(static_cast<uint16_t>(z + 1));
        return static_cast<uint16_t>(hi << 8 | lo);
    }
    // X is added before the pointer is looked up, and wraps in a byte: operand 0xFE with X = 3
    // takes the pointer at 0x01.
    MF6502_ALWAYS_INLINE uint16_t IndX() {
        return PointerAt(static_cast<uint8_t>(c.Fetch() + c.r.X));
    }
    // Y is added after the lookup, in 16 bits: a pointer holding 0x12F0 with Y = 0x20 gives
    // 0x1310.
    MF6502_ALWAYS_INLINE uint16_t IndY() {
        return static_cast<uint16_t>(PointerAt(c.Fetch()) + c.r.Y);
    }
    // Goes through the core, not the bus, because the windowed core has to note reads that may
    // have effects before it can call a waiting loop unchanged.
    MF6502_ALWAYS_INLINE uint8_t Read(uint16_t ea) { return c.Read(ea); }
    MF6502_ALWAYS_INLINE void Write(uint16_t ea, unsigned value) {
        c.Write(ea, static_cast<uint8_t>(value));
    }

    // --- Operations -------------------------------------------------------------------------
    // Registers are bytes in the record and byte values in full words in the windowed loop.
    template <class Reg>
    MF6502_ALWAYS_INLINE void Load(Reg& reg, unsigned value) {
        // The cast keeps a register within 0-255 even where it is a full word. A stray bit 8 would
        // spoil later address sums and the comparisons with a loop's mark.
        reg = static_cast<uint8_t>(value);
        c.SetNZ(static_cast<uint8_t>(value));
    }
    // The three logic operations get N and Z from Load and leave C and V as they were.
    MF6502_ALWAYS_INLINE void Ora(uint8_t m) { Load(c.r.A, c.r.A | m); }
    MF6502_ALWAYS_INLINE void And(uint8_t m) { Load(c.r.A, c.r.A & m); }
    MF6502_ALWAYS_INLINE void Eor(uint8_t m) { Load(c.r.A, c.r.A ^ m); }
    MF6502_ALWAYS_INLINE void Bit(uint8_t m) { c.SetBit(m, static_cast<uint8_t>(c.r.A)); }
    // C set means no borrow. Comparing 0x10 with 0x20 clears C, and the difference 0xF0 sets N and
    // clears Z. The register, V and decimal mode play no part.
    MF6502_ALWAYS_INLINE void Compare(unsigned reg, uint8_t m) {
        c.SetCarry(reg >= m);
        c.SetNZ(static_cast<uint8_t>(reg - m));
    }
    MF6502_ALWAYS_INLINE void Adc(uint8_t m) {
        const unsigned a = c.r.A;
        const unsigned carry = c.Carry();
        if (c.FlagD()) [[unlikely]] {
            // Decimal: digit by digit; N, V and Z keep their values.
            uint8_t lo = static_cast<uint8_t>((a & 0x0F) + (m & 0x0F) + carry);
            // The low digit's carry is not in here yet; it is added below, before the high digit
            // is tested, so that a 9 raised to 10 is corrected too.
            uint8_t hi = static_cast<uint8_t>((a >> 4) + (m >> 4));
            // For 0x58 + 0x46 with C set, lo is 8 + 6 + 1 = 15. Adding 6 makes it 21, whose low
            // four bits are the digit 5, and hi goes from 9 to 10.
            if (lo > 9) {
                lo = static_cast<uint8_t>(lo + 6);
                ++hi;
            }
            // Continuing the example, hi = 10 becomes 16: its low four bits are the digit 0 and
            // bit 4 is the carry, so A is 0x05 with C set, for 105.
            if (hi > 9) hi = static_cast<uint8_t>(hi + 6);
            c.r.A = static_cast<uint8_t>((hi << 4) | (lo & 0x0F));
            c.SetCarry(hi > 15);
            return;
        }
        const unsigned t = a + m + carry;
        const uint8_t result = static_cast<uint8_t>(t);
        // V is set when both operands have the same sign and the result has the other: 0x50 + 0x50
        // = 0xA0 sets V but not C. It uses the copy `a`, the value before the sum.
        c.SetOverflow((~(a ^ m) & (a ^ result) & 0x80) != 0);
        c.SetCarry(t > 0xFF);
        Load(c.r.A, result);
    }
    MF6502_ALWAYS_INLINE void Sbc(uint8_t m) {
        const unsigned a = c.r.A;
        // C works as an inverted borrow: with C set nothing extra is taken off, with C clear one
        // more is. The signed type lets `t` below go negative.
        const int borrowIn = 1 - static_cast<int>(c.Carry());
        if (c.FlagD()) [[unlikely]] {
            // Decimal: a digit that went below zero shows as bit 4 of its 8-bit difference.
            uint8_t lo = static_cast<uint8_t>((a & 0x0F) - (m & 0x0F) - borrowIn);
            int borrow = 0;
            // For 0x42 - 0x15 with C set, lo is 2 - 5 = 0xFD, so bit 4 is set. Taking off 6 gives
            // 0xF7, digit 7, and the borrow leaves hi = 4 - 1 - 1 = 2: A is 0x27.
            if (lo & 0x10) {
                lo = static_cast<uint8_t>(lo - 6);
                borrow = 1;
            }
            uint8_t hi = static_cast<uint8_t>((a >> 4) - (m >> 4) - borrow);
            if (hi & 0x10) hi = static_cast<uint8_t>(hi - 6);
            c.r.A = static_cast<uint8_t>((hi << 4) | (lo & 0x0F));
            // A high digit that borrowed is 0xEA or more after its correction, one that did not is
            // at most 15. So 0x15 - 0x42 gives 0x73 with C clear.
            c.SetCarry(hi <= 15);
            return;
        }
        const int t = static_cast<int>(a) - m - borrowIn;
        const uint8_t result = static_cast<uint8_t>(t);
        // Subtraction overflows when the operands differ in sign and the result's sign differs
        // from A's: 0x80 - 0x01 = 0x7F sets V.
        c.SetOverflow(((a ^ m) & (a ^ result) & 0x80) != 0);
        c.SetCarry(t >= 0);
        Load(c.r.A, result);
    }
    // Shifts set C from the bit shifted out and N, Z from the result.
    MF6502_ALWAYS_INLINE uint8_t ShiftResult(unsigned result, bool carryOut) {
        // The callers' arguments are worked out before this runs, so Rol and Ror have already
        // taken in the old C when it is replaced here.
        c.SetCarry(carryOut);
        c.SetNZ(static_cast<uint8_t>(result));
        return static_cast<uint8_t>(result);
    }
    // 0x81 shifts to 0x102; ShiftResult keeps 0x02, and bit 7 of the old value goes to C.
    MF6502_ALWAYS_INLINE uint8_t Asl(unsigned v) { return ShiftResult(v << 1, v & 0x80); }
    MF6502_ALWAYS_INLINE uint8_t Lsr(unsigned v) { return ShiftResult(v >> 1, v & 0x01); }
    MF6502_ALWAYS_INLINE uint8_t Rol(unsigned v) {
        return ShiftResult((v << 1) | c.Carry(), v & 0x80);
    }
    // The old C enters at bit 7: 0x01 with C set becomes 0x80, with C and N set.
    MF6502_ALWAYS_INLINE uint8_t Ror(unsigned v) {
        return ShiftResult((v >> 1) | (c.Carry() << 7), v & 0x01);
    }
    // Wraps from 0xFF to 0x00, which sets Z. C and V stay as they were, and the caller stores the
    // result.
    MF6502_ALWAYS_INLINE uint8_t Inc(unsigned v) {
        const uint8_t result = static_cast<uint8_t>(v + 1);
        c.SetNZ(result);
        return result;
    }
    MF6502_ALWAYS_INLINE uint8_t Dec(unsigned v) {
        const uint8_t result = static_cast<uint8_t>(v - 1);
        c.SetNZ(result);
        return result;
    }
    // Read once, write the result once: no dummy write of the old value.
    MF6502_ALWAYS_INLINE void IncAt(uint16_t ea) { Write(ea, Inc(Read(ea))); }
    // `ea` arrives already computed, so the operand bytes are fetched once although the address is
    // used twice. The flags are set before the write reaches the bus.
    MF6502_ALWAYS_INLINE void DecAt(uint16_t ea) { Write(ea, Dec(Read(ea))); }
    MF6502_ALWAYS_INLINE void AslAt(uint16_t ea) { Write(ea, Asl(Read(ea))); }
    MF6502_ALWAYS_INLINE void LsrAt(uint16_t ea) { Write(ea, Lsr(Read(ea))); }
    MF6502_ALWAYS_INLINE void RolAt(uint16_t ea) { Write(ea, Rol(Read(ea))); }
    MF6502_ALWAYS_INLINE void RorAt(uint16_t ea) { Write(ea, Ror(Read(ea))); }

    // A branch costs its base cycles, one more when taken: ChargeBranch gets that whole cost
    // once the branch is decided, and each core charges what it has not charged yet.
    MF6502_ALWAYS_INLINE void Branch(bool taken) {
        if (!taken) {
            // Steps over the offset byte, which would otherwise run as the next opcode.
            c.Skip();
            c.ChargeBranch(kBranchCycles);
            return;
        }
        // The fetch moves PC past the branch before the offset is added, so offsets count from the
        // next instruction: 0xFE is -2 and branches to itself.
        c.Branch(static_cast<int8_t>(c.Fetch()));
        // Charged after the jump, because the windowed core's Branch hands LoopBack a count worked
        // out from the budget before this charge.
        c.ChargeBranch(kBranchCycles + 1);
    }

    MF6502_ALWAYS_INLINE void JmpIndirect() {
        // The pointer's high byte comes from p + 1 in 16 bits, across a page.
        const uint16_t p = c.FetchWord();
        // Read through the core, unlike PointerAt: this pointer can lie at any address, so the
        // windowed core has to check it for port reads.
        const uint8_t lo = c.Read(p);
        const uint8_t hi = c.Read(static_cast<uint16_t>(p + 1));
        c.Jump(static_cast<uint16_t>(hi << 8 | lo));
    }
    MF6502_ALWAYS_INLINE void Jsr() {
        // The pushed return address is that of the instruction's last byte.
        const uint8_t lo = c.Fetch();
        // Peek leaves PC on the last operand byte, which is the address to push. For a call at
        // 0x8000 that is 0x8002, and Rts adds 1 to resume at 0x8003. The whole target is read
        // before the pushes, so they cannot change it.
        const uint8_t hi = c.Peek();
        const uint16_t last = c.PC();
        // High byte first: the stack grows downwards, so Rts and Rti pull the low byte first.
        c.Push(static_cast<uint8_t>(last >> 8));
        c.Push(static_cast<uint8_t>(last));
        c.Jump(static_cast<uint16_t>(hi << 8 | lo));
    }
    MF6502_ALWAYS_INLINE void Rts() {
        const uint8_t lo = c.Pull();
        const uint8_t hi = c.Pull();
        c.Jump(static_cast<uint16_t>((hi << 8 | lo) + 1));
    }
    // Unlike Rts it adds nothing to the pulled address, since Brk and CpuInterrupt push the
    // address at which to resume.
    MF6502_ALWAYS_INLINE void Rti() {
        c.SetP(c.Pull() | kFlag5);
        const uint8_t lo = c.Pull();
        const uint8_t hi = c.Pull();
        c.Jump(static_cast<uint16_t>(hi << 8 | lo));
    }
    MF6502_ALWAYS_INLINE void Brk() {
        // Skips the byte after the opcode, so a Brk at 0x8000 pushes 0x8002 as its return address.
        c.Skip();
        const uint16_t next = c.PC();
        c.Push(static_cast<uint8_t>(next >> 8));
        c.Push(static_cast<uint8_t>(next));
        // B is set only in the pushed copy, while CpuInterrupt clears it there. Brk and an IRQ
        // share the vector at 0xFFFE, and this bit tells a handler which one it was.
        c.Push(static_cast<uint8_t>(c.GetP() | kFlagB));
        c.SetI(true);
        c.SetD(false);
        c.Jump(ReadVector(c.bus, 0xFFFE));
    }
    MF6502_ALWAYS_INLINE void Plp() {
        const uint8_t v = c.Pull();
        if (c.Pending() != leNone && !(v & kFlagI) && c.FlagI()) c.DeliverAfterNextInstruction();
        c.SetP(v | kFlag5);
    }
    MF6502_ALWAYS_INLINE void Cli() {
        if (c.Pending() != leNone && c.FlagI()) c.DeliverAfterNextInstruction();
        c.SetI(false);
    }
};

}  // namespace mf6502_detail

// OP(code, body) for every opcode, code as two upper-case hex digits. The bodies name the
// Operations `o`, the core `c` and its registers `r`.
// clang-format off
#define MF6502_OPCODES(OP) \
    /* Loads */ \
    OP(A9, o.Load(r.A, o.Imm())) \
    OP(A5, o.Load(r.A, o.Read(o.Zp()))) \
    OP(B5, o.Load(r.A, o.Read(o.ZpX()))) \
    OP(AD, o.Load(r.A, o.Read(o.Abs()))) \
    OP(BD, o.Load(r.A, o.Read(o.AbsX()))) \
    OP(B9, o.Load(r.A, o.Read(o.AbsY()))) \
    OP(A1, o.Load(r.A, o.Read(o.IndX()))) \
    OP(B1, o.Load(r.A, o.Read(o.IndY()))) \
    OP(A2, o.Load(r.X, o.Imm())) \
    OP(A6, o.Load(r.X, o.Read(o.Zp()))) \
    OP(B6, o.Load(r.X, o.Read(o.ZpY()))) \
    OP(AE, o.Load(r.X, o.Read(o.Abs()))) \
    OP(BE, o.Load(r.X, o.Read(o.AbsY()))) \
    OP(A0, o.Load(r.Y, o.Imm())) \
    OP(A4, o.Load(r.Y, o.Read(o.Zp()))) \
    OP(B4, o.Load(r.Y, o.Read(o.ZpX()))) \
    OP(AC, o.Load(r.Y, o.Read(o.Abs()))) \
    OP(BC, o.Load(r.Y, o.Read(o.AbsX()))) \
    /* Stores */ \
    OP(85, o.Write(o.Zp(), r.A)) \
    OP(95, o.Write(o.ZpX(), r.A)) \
    OP(8D, o.Write(o.Abs(), r.A)) \
    OP(9D, o.Write(o.AbsX(), r.A)) \
    OP(99, o.Write(o.AbsY(), r.A)) \
    OP(81, o.Write(o.IndX(), r.A)) \
    OP(91, o.Write(o.IndY(), r.A)) \
    OP(86, o.Write(o.Zp(), r.X)) \
    OP(96, o.Write(o.ZpY(), r.X)) \
    OP(8E, o.Write(o.Abs(), r.X)) \
    OP(84, o.Write(o.Zp(), r.Y)) \
    OP(94, o.Write(o.ZpX(), r.Y)) \
    OP(8C, o.Write(o.Abs(), r.Y)) \
    /* Transfers */ \
    OP(AA, o.Load(r.X, r.A)) \
    OP(A8, o.Load(r.Y, r.A)) \
    OP(8A, o.Load(r.A, r.X)) \
    OP(98, o.Load(r.A, r.Y)) \
    OP(BA, o.Load(r.X, r.S)) \
    OP(9A, r.S = r.X) \
    /* Logic */ \
    OP(09, o.Ora(o.Imm())) \
    OP(05, o.Ora(o.Read(o.Zp()))) \
    OP(15, o.Ora(o.Read(o.ZpX()))) \
    OP(0D, o.Ora(o.Read(o.Abs()))) \
    OP(1D, o.Ora(o.Read(o.AbsX()))) \
    OP(19, o.Ora(o.Read(o.AbsY()))) \
    OP(01, o.Ora(o.Read(o.IndX()))) \
    OP(11, o.Ora(o.Read(o.IndY()))) \
    OP(29, o.And(o.Imm())) \
    OP(25, o.And(o.Read(o.Zp()))) \
    OP(35, o.And(o.Read(o.ZpX()))) \
    OP(2D, o.And(o.Read(o.Abs()))) \
    OP(3D, o.And(o.Read(o.AbsX()))) \
    OP(39, o.And(o.Read(o.AbsY()))) \
    OP(21, o.And(o.Read(o.IndX()))) \
    OP(31, o.And(o.Read(o.IndY()))) \
    OP(49, o.Eor(o.Imm())) \
    OP(45, o.Eor(o.Read(o.Zp()))) \
    OP(55, o.Eor(o.Read(o.ZpX()))) \
    OP(4D, o.Eor(o.Read(o.Abs()))) \
    OP(5D, o.Eor(o.Read(o.AbsX()))) \
    OP(59, o.Eor(o.Read(o.AbsY()))) \
    OP(41, o.Eor(o.Read(o.IndX()))) \
    OP(51, o.Eor(o.Read(o.IndY()))) \
    OP(24, o.Bit(o.Read(o.Zp()))) \
    OP(2C, o.Bit(o.Read(o.Abs()))) \
    /* Arithmetic */ \
    OP(69, o.Adc(o.Imm())) \
    OP(65, o.Adc(o.Read(o.Zp()))) \
    OP(75, o.Adc(o.Read(o.ZpX()))) \
    OP(6D, o.Adc(o.Read(o.Abs()))) \
    OP(7D, o.Adc(o.Read(o.AbsX()))) \
    OP(79, o.Adc(o.Read(o.AbsY()))) \
    OP(61, o.Adc(o.Read(o.IndX()))) \
    OP(71, o.Adc(o.Read(o.IndY()))) \
    OP(E9, o.Sbc(o.Imm())) \
    OP(E5, o.Sbc(o.Read(o.Zp()))) \
    OP(F5, o.Sbc(o.Read(o.ZpX()))) \
    OP(ED, o.Sbc(o.Read(o.Abs()))) \
    OP(FD, o.Sbc(o.Read(o.AbsX()))) \
    OP(F9, o.Sbc(o.Read(o.AbsY()))) \
    OP(E1, o.Sbc(o.Read(o.IndX()))) \
    OP(F1, o.Sbc(o.Read(o.IndY()))) \
    /* Comparisons */ \
    OP(C9, o.Compare(r.A, o.Imm())) \
    OP(C5, o.Compare(r.A, o.Read(o.Zp()))) \
    OP(D5, o.Compare(r.A, o.Read(o.ZpX()))) \
    OP(CD, o.Compare(r.A, o.Read(o.Abs()))) \
    OP(DD, o.Compare(r.A, o.Read(o.AbsX()))) \
    OP(D9, o.Compare(r.A, o.Read(o.AbsY()))) \
    OP(C1, o.Compare(r.A, o.Read(o.IndX()))) \
    OP(D1, o.Compare(r.A, o.Read(o.IndY()))) \
    OP(E0, o.Compare(r.X, o.Imm())) \
    OP(E4, o.Compare(r.X, o.Read(o.Zp()))) \
    OP(EC, o.Compare(r.X, o.Read(o.Abs()))) \
    OP(C0, o.Compare(r.Y, o.Imm())) \
    OP(C4, o.Compare(r.Y, o.Read(o.Zp()))) \
    OP(CC, o.Compare(r.Y, o.Read(o.Abs()))) \
    /* Increments and decrements */ \
    OP(E6, o.IncAt(o.Zp())) \
    OP(F6, o.IncAt(o.ZpX())) \
    OP(EE, o.IncAt(o.Abs())) \
    OP(FE, o.IncAt(o.AbsX())) \
    OP(C6, o.DecAt(o.Zp())) \
    OP(D6, o.DecAt(o.ZpX())) \
    OP(CE, o.DecAt(o.Abs())) \
    OP(DE, o.DecAt(o.AbsX())) \
    OP(E8, r.X = o.Inc(r.X)) \
    OP(C8, r.Y = o.Inc(r.Y)) \
    OP(CA, r.X = o.Dec(r.X)) \
    OP(88, r.Y = o.Dec(r.Y)) \
    /* Shifts and rotates */ \
    OP(0A, r.A = o.Asl(r.A)) \
    OP(06, o.AslAt(o.Zp())) \
    OP(16, o.AslAt(o.ZpX())) \
    OP(0E, o.AslAt(o.Abs())) \
    OP(1E, o.AslAt(o.AbsX())) \
    OP(4A, r.A = o.Lsr(r.A)) \
    OP(46, o.LsrAt(o.Zp())) \
    OP(56, o.LsrAt(o.ZpX())) \
    OP(4E, o.LsrAt(o.Abs())) \
    OP(5E, o.LsrAt(o.AbsX())) \
    OP(2A, r.A = o.Rol(r.A)) \
    OP(26, o.RolAt(o.Zp())) \
    OP(36, o.RolAt(o.ZpX())) \
    OP(2E, o.RolAt(o.Abs())) \
    OP(3E, o.RolAt(o.AbsX())) \
    OP(6A, r.A = o.Ror(r.A)) \
    OP(66, o.RorAt(o.Zp())) \
    OP(76, o.RorAt(o.ZpX())) \
    OP(6E, o.RorAt(o.Abs())) \
    OP(7E, o.RorAt(o.AbsX())) \
    /* Branches */ \
    OP(10, o.Branch(!c.FlagN())) \
    OP(30, o.Branch(c.FlagN())) \
    OP(50, o.Branch(!c.FlagV())) \
    OP(70, o.Branch(c.FlagV())) \
    OP(90, o.Branch(!c.FlagC())) \
    OP(B0, o.Branch(c.FlagC())) \
    OP(D0, o.Branch(!c.FlagZ())) \
    OP(F0, o.Branch(c.FlagZ())) \
    /* Jumps and subroutines */ \
    OP(4C, c.Jump(c.FetchWord())) \
    OP(6C, o.JmpIndirect()) \
    OP(20, o.Jsr()) \
    OP(60, o.Rts()) \
    OP(40, o.Rti()) \
    OP(00, o.Brk()) \
    /* Stack */ \
    OP(48, c.Push(static_cast<uint8_t>(r.A))) \
    OP(08, c.Push(c.GetP())) \
    OP(68, o.Load(r.A, c.Pull())) \
    OP(28, o.Plp()) \
    /* Status flags */ \
    OP(18, c.SetCarry(false)) \
    OP(38, c.SetCarry(true)) \
    OP(D8, c.SetD(false)) \
    OP(F8, c.SetD(true)) \
    OP(B8, c.SetOverflow(false)) \
    OP(78, c.SetI(true)) \
    OP(58, o.Cli()) \
    /* $EA and every undocumented opcode: one byte, no effect beyond its cycles */ \
    OP(EA, ) OP(02, ) OP(03, ) OP(04, ) OP(07, ) OP(0B, ) OP(0C, ) OP(0F, ) OP(12, ) OP(13, ) \
    OP(14, ) OP(17, ) OP(1A, ) OP(1B, ) OP(1C, ) OP(1F, ) OP(22, ) OP(23, ) OP(27, ) OP(2B, ) \
    OP(2F, ) OP(32, ) OP(33, ) OP(34, ) OP(37, ) OP(3A, ) OP(3B, ) OP(3C, ) OP(3F, ) OP(42, ) \
    OP(43, ) OP(44, ) OP(47, ) OP(4B, ) OP(4F, ) OP(52, ) OP(53, ) OP(54, ) OP(57, ) OP(5A, ) \
    OP(5B, ) OP(5C, ) OP(5F, ) OP(62, ) OP(63, ) OP(64, ) OP(67, ) OP(6B, ) OP(6F, ) OP(72, ) \
    OP(73, ) OP(74, ) OP(77, ) OP(7A, ) OP(7B, ) OP(7C, ) OP(7F, ) OP(80, ) OP(82, ) OP(83, ) \
    OP(87, ) OP(89, ) OP(8B, ) OP(8F, ) OP(92, ) OP(93, ) OP(97, ) OP(9B, ) OP(9C, ) OP(9E, ) \
    OP(9F, ) OP(A3, ) OP(A7, ) OP(AB, ) OP(AF, ) OP(B2, ) OP(B3, ) OP(B7, ) OP(BB, ) OP(BF, ) \
    OP(C2, ) OP(C3, ) OP(C7, ) OP(CB, ) OP(CF, ) OP(D2, ) OP(D3, ) OP(D4, ) OP(D7, ) OP(DA, ) \
    OP(DB, ) OP(DC, ) OP(DF, ) OP(E2, ) OP(E3, ) OP(E7, ) OP(EB, ) OP(EF, ) OP(F2, ) OP(F3, ) \
    OP(F4, ) OP(F7, ) OP(FA, ) OP(FB, ) OP(FC, ) OP(FF, )
// clang-format on
