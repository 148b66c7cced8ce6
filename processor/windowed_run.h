// The run loop for a bus that hands out its memory as code windows: opcodes and operands are
// read straight from the window, the registers live in locals, each opcode's body ends with
// its own jump to the next one, and a waiting loop that has reached a fixed point is charged at
// once instead of interpreted pass after pass.
#pragma once

#include <concepts>
#include <cstdint>

#include "processor/cpu_state.h"
#include "processor/opcodes.h"
#include "processor/record_run.h"

namespace mf6502_detail {

// A bus with code windows lets the core read opcodes and operands straight from its memory.
// It has:
// - bool CodeWindowAt(uint16_t address, CodeWindow& window): the aligned block around the
//   address, holding what BusFetch would give there, or false;
// - static bool WriteMayRemap(uint16_t): true for the writes after which a window may show
//   other memory;
// - static bool ReadMayHaveEffects(uint16_t): true for the reads that may change memory;
// - MemoryEpoch: a counter that LineTick moves whenever it changes memory.
// And it promises:
// - BusFetch, BusRead and BusWrite neither look at nor change the processor record (only
//   LineTick may);
// - memory changes only by BusWrite, a read named by ReadMayHaveEffects, or a LineTick that
//   moves MemoryEpoch.
// Optionally:
// - bool ReadRepeats(uint16_t): true for a port read that changes nothing now and gives the
//   same value until a write, another port read or a move of MemoryEpoch; such a read does
//   not break a waiting loop's fixed point;
// - bool QuietLineTick(): does what LineTick would when that only advances the line (leNone,
//   no call out, no other change) and answers true; otherwise answers false, changing nothing;
// - void BusWriteTimed(uint16_t, uint8_t, int32_t budget): BusWrite, told the cycle count as the
//   record's CyclesLeft - 1 would be now (the core's own count, so handing it over costs
//   nothing); the core then makes the program's writes through it (its stack pushes still
//   through BusWrite, which may then read the record's CyclesLeft only for addresses a push
//   never reaches).
template <class Bus>
concept HasCodeWindows = requires(Bus& bus, uint16_t address, CodeWindow& window) {
    { bus.CodeWindowAt(address, window) } -> std::same_as<bool>;
    { Bus::WriteMayRemap(address) } -> std::same_as<bool>;
    { Bus::ReadMayHaveEffects(address) } -> std::same_as<bool>;
    { bus.MemoryEpoch } -> std::convertible_to<uint32_t>;
};

// Program counter, memory and flags of the windowed loop. The registers are a local copy of
// the record (so the compiler keeps them in machine registers), written back before every
// LineTick; PC is an offset into the current code window, so a fetch is one indexed load.
template <class Bus>
struct WindowCore {
    // Each register holds a byte value in a full word. N, Z and C are kept apart from P and
    // only put together when P is needed whole: nz is the last result (Z when its low byte is
    // zero, N when bit 7 or bit 8 is set), carry is 0 or 1, p has the other bits of P.
    struct Registers {
        unsigned A, X, Y, S;
        unsigned p, nz, carry;
        int32_t budget;  // CyclesLeft - 1: the line ends when it goes below zero
    };
    Registers r;
    Bus& bus;
    CpuState& cpu;
    // Offsets are full words, so that they index memory as they are.
    const uint8_t* base = nullptr;  // the window's first byte
    uintptr_t offset = 0;           // PC - start, as an unsigned offset into the window
    uintptr_t limit = 0;            // offsets below this leave room for a whole instruction
    uint16_t start = 0;             // address of the window's first byte
    uint32_t effects = 0;           // writes and port reads so far (see LoopBack)
    uint32_t countdown = 1;         // backward branches until LoopBack's next look

    // Where a backward branch was last taken and the count of effects then; from the second
    // time in a row there with nothing done in between, the registers and cycle count.
    struct LoopMark {
        uint32_t at = kNowhere;
        uint32_t effects = 0;
        int32_t cyclesLeft = 0;
        unsigned A = kUnarmed, X = 0, Y = 0, S = 0, p = 0, nz = 0, carry = 0;
    };
    static constexpr unsigned kUnarmed = ~0u;  // no register holds it
    static constexpr uint32_t kNowhere = ~0u;  // no processor address
    // Backward branches until the next look at a loop that keeps doing things (see LoopBack).
    static constexpr uint32_t kBusyLoopBackoff = 16;
    // Kept apart and reached through a pointer the compiler cannot follow, so that the mark
    // stays in memory instead of taking machine registers from the opcodes.
    LoopMark* mark;

    WindowCore(CpuState& record, Bus& b, LoopMark& markStorage)
        : bus(b), cpu(record), mark(&markStorage) {
        asm("" : "+r"(mark));
        LoadFromRecord();
    }

    // Points the fetches at the window around `address`. Without one, every instruction takes
    // the record path (limit 0).
    MF6502_ALWAYS_INLINE void Enter(uint16_t address) {
        CodeWindow window;
        if (bus.CodeWindowAt(address, window) && window.size >= 3) {
            base = window.base;
            start = window.start;
            offset = static_cast<uint16_t>(address - window.start);
            limit = window.size - 2u;
        } else {
            start = address;
            offset = 0;
            limit = 0;
        }
    }
    // An offset at or past the limit (also one that a branch took below zero) leaves it.
    MF6502_ALWAYS_INLINE bool InWindow() const { return offset < limit; }

    MF6502_ALWAYS_INLINE uint8_t Fetch() { return base[offset++]; }
    MF6502_ALWAYS_INLINE uint8_t Peek() const { return base[offset]; }
    MF6502_ALWAYS_INLINE uint16_t FetchWord() {
        const uint16_t word = static_cast<uint16_t>(base[offset + 1] << 8 | base[offset]);
        offset += 2;
        return word;
    }
    MF6502_ALWAYS_INLINE void Skip() { ++offset; }
    MF6502_ALWAYS_INLINE uint16_t PC() const { return static_cast<uint16_t>(start + offset); }
    // The window stays valid until a remapping write or a line end, so a target inside it
    // needs no lookup.
    MF6502_ALWAYS_INLINE void Jump(uint16_t address) {
        const uintptr_t target = static_cast<uint16_t>(address - start);
        if (target < limit) {
            offset = target;
        } else {
            Enter(address);
        }
    }
    // A branch's cycles are charged once it is decided (see the handlers).
    MF6502_ALWAYS_INLINE void Branch(int8_t offsetBy) {
        offset += static_cast<uintptr_t>(static_cast<intptr_t>(offsetBy));
        if (offsetBy < 0) LoopBack(r.budget + 1 - kBranchCycles);
    }
    // The branch's whole cost is `cycles`; nothing of it is charged yet.
    MF6502_ALWAYS_INLINE void ChargeBranch(int32_t cycles) { r.budget -= cycles; }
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
        // The instruction's cycles are already charged: the count is the write's time.
        if constexpr (requires { bus.BusWriteTimed(address, value, r.budget); }) {
            bus.BusWriteTimed(address, value, r.budget);
        } else {
            bus.BusWrite(address, value);
        }
        if (Bus::WriteMayRemap(address)) Enter(PC());
    }
    // A push that changes the stack counts as an effect; one that writes what is there already
    // (a subroutine call from a waiting loop, pass after pass) does not, so that such a loop
    // can still reach its fixed point.
    MF6502_ALWAYS_INLINE void Push(unsigned value) {
        const auto address = static_cast<uint16_t>(0x0100 + r.S);
        if (bus.BusFetch(address) != static_cast<uint8_t>(value)) ++effects;
        bus.BusWrite(address, static_cast<uint8_t>(value));
        r.S = (r.S - 1) & 0xFF;
    }
    MF6502_ALWAYS_INLINE uint8_t Pull() {
        r.S = (r.S + 1) & 0xFF;
        return bus.BusFetch(static_cast<uint16_t>(0x0100 + r.S));
    }

    // LoopBack looks at some backward branches: at every one, except that after a look finds
    // a loop that did something since the last look at the same place, the next look comes
    // only after kBusyLoopBackoff more. When a look is at the same place as the last one, with
    // the same registers, and with no write or port read in between, the program's state is a
    // fixed point: every further stretch like the one between the two looks repeats it exactly
    // (the registers, memory and path are the same; only the cycle count falls). The stretches
    // that would end before the line does are skipped by charging their cycles at once; the
    // rest of the line runs as usual. Typically a program waiting for the vertical blank's
    // interrupt to change a counter in RAM. `now` is the cycle count with the branch's base
    // cycles charged.
    MF6502_ALWAYS_INLINE void LoopBack(int32_t now) {
        if (--countdown != 0) [[likely]] {
            return;
        }
        countdown = 1;
        // The processor's address, not the host's: two addresses that show the same memory (a
        // program bank seen in two windows, the work-RAM mirrors) are different places to the
        // program, which may tell them apart (by a return address on the stack, say).
        const uint32_t at = PC();
        if (mark->effects != effects || mark->at != at) {
            // A loop that writes or reads ports (other than repeatable reads) pays only this,
            // and mostly not even that.
            if (mark->at == at) countdown = kBusyLoopBackoff;
            mark->effects = effects;
            mark->at = at;
            mark->A = kUnarmed;
            return;
        }
        if (mark->A == r.A && mark->X == r.X && mark->Y == r.Y && mark->S == r.S &&
            mark->p == r.p && mark->nz == r.nz && mark->carry == r.carry) [[unlikely]] {
            const int32_t pass = mark->cyclesLeft - now;
            if (pass > 0 && now > pass) {
                const int32_t skipped = (now - 1) / pass * pass;
                r.budget -= skipped;
                now -= skipped;
            }
        } else {
            mark->A = r.A;
            mark->X = r.X;
            mark->Y = r.Y;
            mark->S = r.S;
            mark->p = r.p;
            mark->nz = r.nz;
            mark->carry = r.carry;
        }
        mark->cyclesLeft = now;
    }

    // PendingEvent changes only inside LineTick, so the record's value holds here.
    MF6502_ALWAYS_INLINE uint8_t Pending() const { return cpu.PendingEvent; }
    // As on the record (see RecordCore): one more instruction on a one-cycle countdown.
    MF6502_ALWAYS_INLINE void DeliverAfterNextInstruction() {
        ++effects;
        cpu.DeliverPending = true;
        cpu.SavedCyclesLeft = r.budget + 1;
        r.budget = 0;  // one cycle left
    }

    // Flags.
    MF6502_ALWAYS_INLINE void SetNZ(uint8_t v) { r.nz = v; }
    MF6502_ALWAYS_INLINE void SetCarry(bool on) { r.carry = on; }
    MF6502_ALWAYS_INLINE void SetOverflow(bool on) { r.p = (r.p & ~kFlagV) | (on ? kFlagV : 0); }
    MF6502_ALWAYS_INLINE void SetI(bool on) { r.p = (r.p & ~kFlagI) | (on ? kFlagI : 0); }
    MF6502_ALWAYS_INLINE void SetD(bool on) { r.p = (r.p & ~kFlagD) | (on ? kFlagD : 0); }
    // BIT: N from the operand's bit 7 (as bit 8), Z from A & operand, V from bit 6.
    MF6502_ALWAYS_INLINE void SetBit(uint8_t m, uint8_t a) {
        r.p = (r.p & ~kFlagV) | (m & kFlagV);
        r.nz = (a & m) | ((m & 0x80u) << 1);
    }
    MF6502_ALWAYS_INLINE unsigned Carry() const { return r.carry; }
    MF6502_ALWAYS_INLINE bool FlagN() const { return r.nz & 0x180; }
    MF6502_ALWAYS_INLINE bool FlagZ() const { return !(r.nz & 0xFF); }
    MF6502_ALWAYS_INLINE bool FlagC() const { return r.carry; }
    MF6502_ALWAYS_INLINE bool FlagV() const { return r.p & kFlagV; }
    MF6502_ALWAYS_INLINE bool FlagD() const { return r.p & kFlagD; }
    MF6502_ALWAYS_INLINE bool FlagI() const { return r.p & kFlagI; }
    MF6502_ALWAYS_INLINE uint8_t GetP() const {
        return static_cast<uint8_t>(r.p | r.carry | ((r.nz & 0xFF) ? 0 : kFlagZ) |
                                    ((r.nz & 0x180) ? kFlagN : 0));
    }
    MF6502_ALWAYS_INLINE void SetP(unsigned v) {
        r.p = v & ~(kFlagN | kFlagZ | kFlagC) & 0xFF;
        r.carry = v & kFlagC;
        r.nz = ((v & kFlagZ) ? 0 : 1) | ((v & kFlagN) << 1);
    }

    MF6502_ALWAYS_INLINE void SaveToRecord() {
        cpu.A = static_cast<uint8_t>(r.A);
        cpu.P = GetP();
        cpu.X = static_cast<uint8_t>(r.X);
        cpu.Y = static_cast<uint8_t>(r.Y);
        cpu.S = static_cast<uint8_t>(r.S);
        cpu.PC = PC();
        cpu.CyclesLeft = r.budget + 1;
    }
    MF6502_ALWAYS_INLINE void LoadFromRecord() {
        r.A = cpu.A;
        SetP(cpu.P);
        r.X = cpu.X;
        r.Y = cpu.Y;
        r.S = cpu.S;
        r.budget = cpu.CyclesLeft - 1;
        Enter(cpu.PC);
        mark->at = kNowhere;  // anything may have changed on the record or in memory
    }
};

// Each opcode's body is a label; the table holds them in opcode order.
// clang-format off
#define MF6502_ROW(h) \
    &&op_##h##0, &&op_##h##1, &&op_##h##2, &&op_##h##3, &&op_##h##4, &&op_##h##5, &&op_##h##6, \
    &&op_##h##7, &&op_##h##8, &&op_##h##9, &&op_##h##A, &&op_##h##B, &&op_##h##C, &&op_##h##D, \
    &&op_##h##E, &&op_##h##F
// clang-format on

// Label addresses and computed gotos are a GCC and Clang extension.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
// Not vectorised: GCC would pack registers into vector lanes and put shuffles on every
// dispatch.
#if defined(__clang__)
#define MF6502_SCALAR_ONLY
#else
#define MF6502_SCALAR_ONLY [[gnu::optimize("no-tree-slp-vectorize")]]
#endif
template <class Bus>
MF6502_SCALAR_ONLY uint16_t CpuRunWindowed(CpuState& cpu, Bus& bus) {
    using Core = WindowCore<Bus>;
    typename Core::LoopMark mark;
    Core c(cpu, bus, mark);
    auto& r = c.r;
    Operations<Core> o{c};
    static const void* const kHandlers[256] = {
        MF6502_ROW(0), MF6502_ROW(1), MF6502_ROW(2), MF6502_ROW(3), MF6502_ROW(4), MF6502_ROW(5),
        MF6502_ROW(6), MF6502_ROW(7), MF6502_ROW(8), MF6502_ROW(9), MF6502_ROW(A), MF6502_ROW(B),
        MF6502_ROW(C), MF6502_ROW(D), MF6502_ROW(E), MF6502_ROW(F)};

// The next instruction: from the window, or on the record when it does not fit in the window.
#define MF6502_DISPATCH                 \
    do {                                \
        if (!c.InWindow()) [[unlikely]] \
            goto onRecord;              \
        goto* kHandlers[c.Peek()];      \
    } while (0)
// After an instruction: the line may have ended.
#define MF6502_NEXT                    \
    do {                               \
        if (r.budget < 0) [[unlikely]] \
            goto lineEnd;              \
        MF6502_DISPATCH;               \
    } while (0)

    // A run starts with an instruction whatever the count, as after every line end.
    MF6502_DISPATCH;

// A branch charges its cycles at once when it knows whether it is taken.
#define MF6502_HANDLER(code, body)                                       \
    op_##code : c.Skip();                                                \
    if constexpr (!IsBranch(0x##code)) r.budget -= CycleTable[0x##code]; \
    body;                                                                \
    MF6502_NEXT;
    MF6502_OPCODES(MF6502_HANDLER)
#undef MF6502_HANDLER

onRecord:
    c.SaveToRecord();
    StepRecordCold(cpu, bus);
    c.LoadFromRecord();
    MF6502_NEXT;

lineEnd:
    if constexpr (requires { bus.QuietLineTick(); }) {
        // Most lines end with nothing but the line count moving: the registers stay in place
        // and so does a waiting loop's mark (the reload moves both cycle counts alike).
        if (!cpu.DeliverPending && bus.QuietLineTick()) {
            c.mark->cyclesLeft += cpu.LineBudget - (r.budget + 1);
            r.budget = cpu.LineBudget - 1;
            MF6502_DISPATCH;
        }
    }
    {
        c.SaveToRecord();
        // A plain line end (no interrupt, no call out to the host) leaves the program's memory
        // and registers as they were, so a waiting loop's mark survives it.
        const uint32_t epoch = bus.MemoryEpoch;
        const bool delivering = cpu.DeliverPending;
        const uint16_t pc = cpu.PC;
        const uint8_t s = cpu.S;
        const int32_t cyclesLeft = cpu.CyclesLeft;
        if (!EndOfLine(cpu, bus)) return cpu.PC;
        const bool plain = bus.MemoryEpoch == epoch && !delivering && cpu.PC == pc && cpu.S == s;
        const auto saved = *c.mark;
        c.LoadFromRecord();
        if (plain) {
            *c.mark = saved;
            c.mark->cyclesLeft += cpu.CyclesLeft - cyclesLeft;
        }
    }
    MF6502_DISPATCH;
#undef MF6502_NEXT
#undef MF6502_DISPATCH
}
#pragma GCC diagnostic pop
#undef MF6502_SCALAR_ONLY

#undef MF6502_ROW

}  // namespace mf6502_detail
