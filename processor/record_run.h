// Reset, interrupt entry, the line end, and the run loop that keeps every register in the
// record: the loop for any bus, and the one-instruction step the windowed loop falls back on.
#pragma once

#include <cstdint>

#include "processor/cpu_state.h"
#include "processor/opcodes.h"

namespace mf6502_detail {

template <class Bus>
MF6502_ALWAYS_INLINE inline void PushOn(CpuState& cpu, Bus& bus, unsigned value) {
    bus.BusWrite(static_cast<uint16_t>(0x0100 + cpu.S), static_cast<uint8_t>(value));
    cpu.S = static_cast<uint8_t>(cpu.S - 1);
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
    PushOn(cpu, bus, static_cast<uint8_t>(cpu.PC >> 8));
    PushOn(cpu, bus, static_cast<uint8_t>(cpu.PC));
    PushOn(cpu, bus, static_cast<uint8_t>(cpu.P & ~kFlagB));
    cpu.P = static_cast<uint8_t>(cpu.P & ~kFlagD);
    if (!nmi) cpu.P |= kFlagI;
    cpu.PC = ReadVector(bus, nmi ? 0xFFFA : 0xFFFE);
}

namespace mf6502_detail {

// Program counter, memory and flags on the record itself, so that any bus may look at the
// registers during an access.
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
    // The branch's whole cost is `cycles`; its base cycles went with the opcode fetch.
    MF6502_ALWAYS_INLINE void ChargeBranch(int32_t cycles) {
        r.CyclesLeft -= cycles - kBranchCycles;
    }
    MF6502_ALWAYS_INLINE uint8_t Read(uint16_t address) { return bus.BusRead(address); }
    MF6502_ALWAYS_INLINE void Write(uint16_t address, uint8_t value) {
        bus.BusWrite(address, value);
    }
    MF6502_ALWAYS_INLINE void Push(unsigned value) { PushOn(r, bus, value); }
    MF6502_ALWAYS_INLINE uint8_t Pull() {
        r.S = static_cast<uint8_t>(r.S + 1);
        return bus.BusFetch(static_cast<uint16_t>(0x0100 + r.S));
    }
    MF6502_ALWAYS_INLINE uint8_t Pending() const { return r.PendingEvent; }
    // CLI or PLP is about to clear I while an interrupt waits: run one more instruction on a
    // one-cycle countdown, then deliver it with the line's real count restored.
    MF6502_ALWAYS_INLINE void DeliverAfterNextInstruction() {
        r.DeliverPending = true;
        r.SavedCyclesLeft = r.CyclesLeft;
        r.CyclesLeft = 1;
    }

    // Flags, straight in P.
    MF6502_ALWAYS_INLINE void Set(uint8_t bits, bool on) {
        r.P = static_cast<uint8_t>(on ? (r.P | bits) : (r.P & ~bits));
    }
    // N and Z of a result byte in one lookup.
    MF6502_ALWAYS_INLINE void SetNZ(uint8_t v) {
        r.P = static_cast<uint8_t>((r.P & 0x7D) | FlagTable[v]);
    }
    MF6502_ALWAYS_INLINE void SetCarry(bool on) { Set(kFlagC, on); }
    MF6502_ALWAYS_INLINE void SetOverflow(bool on) { Set(kFlagV, on); }
    MF6502_ALWAYS_INLINE void SetI(bool on) { Set(kFlagI, on); }
    MF6502_ALWAYS_INLINE void SetD(bool on) { Set(kFlagD, on); }
    // BIT: N and V from the operand, Z from A & operand.
    MF6502_ALWAYS_INLINE void SetBit(uint8_t m, uint8_t a) {
        r.P = static_cast<uint8_t>((r.P & 0x3D) | (m & 0xC0) | ((a & m) ? 0 : kFlagZ));
    }
    MF6502_ALWAYS_INLINE unsigned Carry() const { return r.P & kFlagC; }
    MF6502_ALWAYS_INLINE bool FlagN() const { return r.P & kFlagN; }
    MF6502_ALWAYS_INLINE bool FlagZ() const { return r.P & kFlagZ; }
    MF6502_ALWAYS_INLINE bool FlagC() const { return r.P & kFlagC; }
    MF6502_ALWAYS_INLINE bool FlagV() const { return r.P & kFlagV; }
    MF6502_ALWAYS_INLINE bool FlagD() const { return r.P & kFlagD; }
    MF6502_ALWAYS_INLINE bool FlagI() const { return r.P & kFlagI; }
    MF6502_ALWAYS_INLINE uint8_t GetP() const { return r.P; }
    MF6502_ALWAYS_INLINE void SetP(unsigned v) { r.P = static_cast<uint8_t>(v); }
};

// Fetches, charges and executes one instruction on the record.
template <class Bus>
MF6502_ALWAYS_INLINE inline void StepRecord(CpuState& cpu, Bus& bus) {
    RecordCore<Bus> c{cpu, bus};
    Operations<RecordCore<Bus>> o{c};
    CpuState& r = cpu;
    const uint8_t op = bus.BusFetch(cpu.PC++);
    cpu.CyclesLeft -= CycleTable[op];
    switch (op) {
#define MF6502_CASE(code, body) \
    case 0x##code: body; break;
        MF6502_OPCODES(MF6502_CASE)
#undef MF6502_CASE
        // All 256 values have a case, so the dispatch needs no range check.
        default: __builtin_unreachable();
    }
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

// Every register lives in the record, never in a local, so that a command run inside LineTick
// may reset the record or nest another CpuRun and this loop carries on from it.
template <class Bus>
uint16_t CpuRunRecord(CpuState& cpu, Bus& bus) {
    for (;;) {
        do {
            StepRecord(cpu, bus);
        } while (cpu.CyclesLeft > 0);
        if (!EndOfLine(cpu, bus)) return cpu.PC;
    }
}

}  // namespace mf6502_detail
