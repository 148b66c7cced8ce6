// The console model's processor: the 2A03's NMOS 6502, one bus access per cycle. Every cycle of
// every instruction is one Bus::Read or Bus::Write in the chip's order, dummy accesses included;
// after each cycle the processor samples the NMI and IRQ lines as the chip does.
//
// Bus: uint8_t Read(uint16_t), void Write(uint16_t, uint8_t) (one cycle each),
// bool NmiLine(), bool IrqLine() (true = asserted), and bool ReadWasHeld() (a DMA unit halted the
// processor on the read just made: that read came after the DMA's cycles). The bus counts the
// cycles.
#pragma once

#include <cstdint>

#include "console_cpu/arithmetic.h"
#include "console_cpu/cpu_registers.h"

template <class Bus>
class ConsoleCpu {
public:
    explicit ConsoleCpu(Bus& bus) : bus_(bus) {}

    ConsoleCpuState State;

    // One whole instruction; or the 7-cycle interrupt sequence if the previous instruction's poll
    // found an interrupt. While halted: one read cycle of $FFFF.
    void Step();
    // The reset sequence: 7 read cycles, S decreases by 3, I set, PC from the reset vector.
    void Reset();
    // Power-up registers, then the reset sequence.
    void PowerOn();

private:
    // How an indexed addressing mode treats the read of the not yet carried address: loads read
    // it only when the index crosses a page; stores and read-modify-writes read it always.
    enum class Access { Read, Write };
    using ReadOperation = void (*)(ConsoleCpuState&, uint8_t);
    using ModifyOperation = uint8_t (*)(ConsoleCpuState&, uint8_t);

    Bus& bus_;

    // --- Cycles -------------------------------------------------------------------------------
    CONSOLE_CPU_INLINE uint8_t Read(uint16_t address) {
        const uint8_t value = bus_.Read(address);
        EndCycle();
        return value;
    }
    CONSOLE_CPU_INLINE void Write(uint16_t address, uint8_t value) {
        bus_.Write(address, value);
        EndCycle();
    }
    // The lines as sampled at the end of a cycle: an NMI rise latches until its vector is taken;
    // the poll is what the next cycle's interrupt logic sees.
    CONSOLE_CPU_INLINE void EndCycle() {
        ConsoleCpuState& s = State;
        const bool nmi = bus_.NmiLine();
        s.NmiPending = s.NmiPending | (nmi & !s.NmiLineBefore);
        s.NmiLineBefore = nmi;
        s.PollPrevious = s.PollLast;
        s.PollLast = s.NmiPending | (bus_.IrqLine() & ((s.P & console_cpu::kFlagI) == 0));
    }
    CONSOLE_CPU_INLINE uint8_t Fetch() { return Read(State.PC++); }
    // The second cycle of a one-byte instruction reads the next byte and ignores it.
    CONSOLE_CPU_INLINE void IdleRead() { Read(State.PC); }
    CONSOLE_CPU_INLINE void Push(uint8_t value) {
        Write(console_cpu::kStackPage | State.S, value);
        --State.S;
    }
    CONSOLE_CPU_INLINE uint8_t Pull() {
        ++State.S;
        return Read(console_cpu::kStackPage | State.S);
    }
    // The stack read that precedes a pull, while S is incremented.
    CONSOLE_CPU_INLINE void IdleStackRead() { Read(console_cpu::kStackPage | State.S); }

    // --- Addressing modes: the operand's address, after the cycles that form it ------------------
    CONSOLE_CPU_INLINE uint16_t ZeroPage() { return Fetch(); }
    // The base is read while the index is added; the sum wraps within page zero.
    CONSOLE_CPU_INLINE uint16_t ZeroPageIndexed(uint8_t index) {
        const uint8_t base = Fetch();
        Read(base);
        return console_cpu::Byte(base + index);
    }
    CONSOLE_CPU_INLINE uint16_t Absolute() {
        const uint8_t lo = Fetch();
        const uint8_t hi = Fetch();
        return static_cast<uint16_t>(hi << 8 | lo);
    }
    // The chip first reads from the base's page with the index added to the low byte only.
    template <Access kind>
    CONSOLE_CPU_INLINE uint16_t Indexed(uint16_t base, uint8_t index) {
        const auto address = static_cast<uint16_t>(base + index);
        const auto unfixed = static_cast<uint16_t>((base & 0xFF00) | (address & 0x00FF));
        if (kind == Access::Write || unfixed != address) Read(unfixed);
        return address;
    }
    template <Access kind>
    CONSOLE_CPU_INLINE uint16_t AbsoluteIndexed(uint8_t index) {
        return Indexed<kind>(Absolute(), index);
    }
    // (zp,X): the pointer is read while X is added; both pointer bytes stay in page zero.
    CONSOLE_CPU_INLINE uint16_t IndexedIndirect() {
        const uint8_t pointer = Fetch();
        Read(pointer);
        const uint8_t at = console_cpu::Byte(pointer + State.X);
        const uint8_t lo = Read(at);
        const uint8_t hi = Read(console_cpu::Byte(at + 1));
        return static_cast<uint16_t>(hi << 8 | lo);
    }
    // (zp),Y: the pointer's second byte wraps within page zero.
    CONSOLE_CPU_INLINE uint16_t IndirectBase() {
        const uint8_t pointer = Fetch();
        const uint8_t lo = Read(pointer);
        const uint8_t hi = Read(console_cpu::Byte(pointer + 1));
        return static_cast<uint16_t>(hi << 8 | lo);
    }
    template <Access kind>
    CONSOLE_CPU_INLINE uint16_t IndirectIndexed() {
        return Indexed<kind>(IndirectBase(), State.Y);
    }

    // --- Instruction shapes ---------------------------------------------------------------------
    template <ReadOperation operation>
    CONSOLE_CPU_INLINE void Load(uint16_t address) {
        operation(State, Read(address));
    }
    // Read-modify-write: the chip writes the unchanged byte back while it computes the new one.
    template <ModifyOperation operation>
    CONSOLE_CPU_INLINE void Modify(uint16_t address) {
        const uint8_t value = Read(address);
        Write(address, value);
        Write(address, operation(State, value));
    }
    template <ModifyOperation operation>
    CONSOLE_CPU_INLINE void ModifyA() {
        IdleRead();
        State.A = operation(State, State.A);
    }
    // One-byte instructions on registers: the idle read, then the operation.
    template <ReadOperation operation>
    CONSOLE_CPU_INLINE void Internal(uint8_t value) {
        IdleRead();
        operation(State, value);
    }
    CONSOLE_CPU_INLINE void ChangeFlag(uint8_t flag, bool on) {
        IdleRead();
        console_cpu::SetFlag(State, flag, on);
    }
    CONSOLE_CPU_INLINE void PushRegister(uint8_t value) {
        IdleRead();
        Push(value);
    }
    template <ReadOperation operation>
    CONSOLE_CPU_INLINE void PullRegister() {
        IdleRead();
        IdleStackRead();
        operation(State, Pull());
    }
    // SHA, SHX, SHY and TAS store the value ANDed with the base address's high byte plus one;
    // when the index crosses a page, that value also lands on the address's high byte (the
    // chip drives both onto the same lines), as the instruction test cartridges expect. A DMA
    // that halts the processor on the read just before the write takes the high byte off the
    // internal lines by the time the write comes: the value is stored whole.
    CONSOLE_CPU_INLINE void StoreHighAnd(uint16_t base, uint8_t index, uint8_t value) {
        const uint16_t address = Indexed<Access::Write>(base, index);
        const uint8_t stored =
            bus_.ReadWasHeld() ? value : console_cpu::Byte(value & ((base >> 8) + 1));
        const bool crossed = ((base ^ address) & 0xFF00) != 0;
        Write(crossed ? static_cast<uint16_t>(stored << 8 | (address & 0xFF)) : address, stored);
    }
    CONSOLE_CPU_INLINE void Tas() {
        const uint16_t base = Absolute();
        State.S = console_cpu::Byte(State.A & State.X);
        StoreHighAnd(base, State.Y, State.S);
    }
    // A taken branch reads the next opcode while it adds the offset, and the unfixed address when
    // the offset crosses a page. It polls on its opcode fetch and, crossing a page, again before
    // the fix-up; a taken branch that stays in its page does not poll its last cycles, so an
    // interrupt arriving then waits for the next instruction.
    CONSOLE_CPU_INLINE void Branch(bool taken) {
        ConsoleCpuState& s = State;
        const auto offset = static_cast<int8_t>(Fetch());
        if (!taken) {
            s.InterruptDue = s.PollPrevious;
            return;
        }
        const bool pollAtOpcode = s.PollPrevious;
        IdleRead();
        const auto target = static_cast<uint16_t>(s.PC + offset);
        if ((target ^ s.PC) & 0xFF00) {
            Read(static_cast<uint16_t>((s.PC & 0xFF00) | (target & 0x00FF)));
            s.InterruptDue = pollAtOpcode | s.PollPrevious;
        } else {
            s.InterruptDue = pollAtOpcode;
        }
        s.PC = target;
    }
    // Cycles 3 to 7 of BRK, IRQ and NMI: push PC and P, set I, load PC from the vector. An NMI
    // seen by the end of cycle 4 takes the sequence over (the pushed B stays as it was). The
    // sequence does not poll: at least one instruction of the handler runs.
    CONSOLE_CPU_INLINE void EnterInterrupt(uint8_t pushedBits) {
        using namespace console_cpu;
        ConsoleCpuState& s = State;
        Push(Byte(s.PC >> 8));
        Push(Byte(s.PC));
        uint16_t vector = kIrqVector;
        if (s.NmiPending) {
            vector = kNmiVector;
            s.NmiPending = false;
        }
        Push(Byte(s.P | pushedBits));
        s.P |= kFlagI;
        const uint8_t lo = Read(vector);
        const uint8_t hi = Read(static_cast<uint16_t>(vector + 1));
        s.PC = static_cast<uint16_t>(hi << 8 | lo);
        s.InterruptDue = false;
    }
    CONSOLE_CPU_INLINE void Brk() {
        Fetch();  // the padding byte: BRK returns past it
        EnterInterrupt(console_cpu::kFlagB | console_cpu::kFlag5);
    }
    CONSOLE_CPU_INLINE void Jsr() {
        ConsoleCpuState& s = State;
        const uint8_t lo = Fetch();
        IdleStackRead();
        Push(console_cpu::Byte(s.PC >> 8));
        Push(console_cpu::Byte(s.PC));
        // The high byte is read only now, after the pushes (which may have overwritten it).
        const uint8_t hi = Read(s.PC);
        s.PC = static_cast<uint16_t>(hi << 8 | lo);
    }
    CONSOLE_CPU_INLINE void Rts() {
        ConsoleCpuState& s = State;
        IdleRead();
        IdleStackRead();
        const uint8_t lo = Pull();
        const uint8_t hi = Pull();
        s.PC = static_cast<uint16_t>(hi << 8 | lo);
        Read(s.PC++);  // reads the last byte of the JSR, then moves past it
    }
    // P is back before the last two cycles' polls, so the restored I counts at once.
    CONSOLE_CPU_INLINE void Rti() {
        ConsoleCpuState& s = State;
        IdleRead();
        IdleStackRead();
        console_cpu::LoadP(s, Pull());
        const uint8_t lo = Pull();
        const uint8_t hi = Pull();
        s.PC = static_cast<uint16_t>(hi << 8 | lo);
    }
    // The pointer's high byte comes from the same page: JMP ($xxFF) reads $xxFF and $xx00.
    CONSOLE_CPU_INLINE void JmpIndirect() {
        const uint16_t pointer = Absolute();
        const uint8_t lo = Read(pointer);
        const uint8_t hi =
            Read(static_cast<uint16_t>((pointer & 0xFF00) | ((pointer + 1) & 0x00FF)));
        State.PC = static_cast<uint16_t>(hi << 8 | lo);
    }
    // The halting opcodes: the opcode fetch, one more read, then nothing until a reset.
    CONSOLE_CPU_INLINE void Halt(uint8_t opcode) {
        IdleRead();
        State.Halted = true;
        State.HaltOpcode = opcode;
        State.InterruptDue = false;
    }

    void Execute(uint8_t opcode);
};

template <class Bus>
void ConsoleCpu<Bus>::Step() {
    ConsoleCpuState& s = State;
    if (s.Halted) {
        bus_.Read(console_cpu::kHaltedReadAddress);
        return;
    }
    if (s.InterruptDue) {
        // The opcode fetch happens but is discarded, and PC does not advance.
        IdleRead();
        IdleRead();
        EnterInterrupt(console_cpu::kFlag5);
        return;
    }
    Execute(Fetch());
}

template <class Bus>
void ConsoleCpu<Bus>::Reset() {
    using namespace console_cpu;
    ConsoleCpuState& s = State;
    s.Halted = false;
    // A pending NMI is forgotten; one rising during the sequence still latches and is taken after
    // the first instruction.
    s.NmiPending = false;
    // The interrupt sequence with its writes turned into reads.
    IdleRead();
    IdleRead();
    for (int push = 0; push < 3; ++push) {
        IdleStackRead();
        --s.S;
    }
    s.P |= kFlagI;
    const uint8_t lo = Read(kResetVector);
    const uint8_t hi = Read(kResetVector + 1);
    s.PC = static_cast<uint16_t>(hi << 8 | lo);
    s.InterruptDue = false;
}

template <class Bus>
void ConsoleCpu<Bus>::PowerOn() {
    State = ConsoleCpuState{};
    State.P = console_cpu::kPowerOnP;
    State.S = console_cpu::kPowerOnS;
    Reset();
}

template <class Bus>
void ConsoleCpu<Bus>::Execute(uint8_t opcode) {
    using namespace console_cpu;
    ConsoleCpuState& s = State;
    constexpr Access kRead = Access::Read;
    constexpr Access kWrite = Access::Write;
    switch (opcode) {
        case 0x00: Brk(); return;
        case 0x01: Load<Ora>(IndexedIndirect()); break;
        case 0x02: Halt(opcode); return;
        case 0x03: Modify<Slo>(IndexedIndirect()); break;
        case 0x04: Load<Nop>(ZeroPage()); break;
        case 0x05: Load<Ora>(ZeroPage()); break;
        case 0x06: Modify<Asl>(ZeroPage()); break;
        case 0x07: Modify<Slo>(ZeroPage()); break;
        case 0x08: PushRegister(Byte(s.P | kFlagB | kFlag5)); break;
        case 0x09: Ora(s, Fetch()); break;
        case 0x0A: ModifyA<Asl>(); break;
        case 0x0B: Anc(s, Fetch()); break;
        case 0x0C: Load<Nop>(Absolute()); break;
        case 0x0D: Load<Ora>(Absolute()); break;
        case 0x0E: Modify<Asl>(Absolute()); break;
        case 0x0F: Modify<Slo>(Absolute()); break;
        case 0x10: Branch((s.P & kFlagN) == 0); return;
        case 0x11: Load<Ora>(IndirectIndexed<kRead>()); break;
        case 0x12: Halt(opcode); return;
        case 0x13: Modify<Slo>(IndirectIndexed<kWrite>()); break;
        case 0x14: Load<Nop>(ZeroPageIndexed(s.X)); break;
        case 0x15: Load<Ora>(ZeroPageIndexed(s.X)); break;
        case 0x16: Modify<Asl>(ZeroPageIndexed(s.X)); break;
        case 0x17: Modify<Slo>(ZeroPageIndexed(s.X)); break;
        case 0x18: ChangeFlag(kFlagC, false); break;
        case 0x19: Load<Ora>(AbsoluteIndexed<kRead>(s.Y)); break;
        case 0x1A: IdleRead(); break;
        case 0x1B: Modify<Slo>(AbsoluteIndexed<kWrite>(s.Y)); break;
        case 0x1C: Load<Nop>(AbsoluteIndexed<kRead>(s.X)); break;
        case 0x1D: Load<Ora>(AbsoluteIndexed<kRead>(s.X)); break;
        case 0x1E: Modify<Asl>(AbsoluteIndexed<kWrite>(s.X)); break;
        case 0x1F: Modify<Slo>(AbsoluteIndexed<kWrite>(s.X)); break;
        case 0x20: Jsr(); break;
        case 0x21: Load<And>(IndexedIndirect()); break;
        case 0x22: Halt(opcode); return;
        case 0x23: Modify<Rla>(IndexedIndirect()); break;
        case 0x24: Load<Bit>(ZeroPage()); break;
        case 0x25: Load<And>(ZeroPage()); break;
        case 0x26: Modify<Rol>(ZeroPage()); break;
        case 0x27: Modify<Rla>(ZeroPage()); break;
        case 0x28: PullRegister<LoadP>(); break;
        case 0x29: And(s, Fetch()); break;
        case 0x2A: ModifyA<Rol>(); break;
        case 0x2B: Anc(s, Fetch()); break;
        case 0x2C: Load<Bit>(Absolute()); break;
        case 0x2D: Load<And>(Absolute()); break;
        case 0x2E: Modify<Rol>(Absolute()); break;
        case 0x2F: Modify<Rla>(Absolute()); break;
        case 0x30: Branch((s.P & kFlagN) != 0); return;
        case 0x31: Load<And>(IndirectIndexed<kRead>()); break;
        case 0x32: Halt(opcode); return;
        case 0x33: Modify<Rla>(IndirectIndexed<kWrite>()); break;
        case 0x34: Load<Nop>(ZeroPageIndexed(s.X)); break;
        case 0x35: Load<And>(ZeroPageIndexed(s.X)); break;
        case 0x36: Modify<Rol>(ZeroPageIndexed(s.X)); break;
        case 0x37: Modify<Rla>(ZeroPageIndexed(s.X)); break;
        case 0x38: ChangeFlag(kFlagC, true); break;
        case 0x39: Load<And>(AbsoluteIndexed<kRead>(s.Y)); break;
        case 0x3A: IdleRead(); break;
        case 0x3B: Modify<Rla>(AbsoluteIndexed<kWrite>(s.Y)); break;
        case 0x3C: Load<Nop>(AbsoluteIndexed<kRead>(s.X)); break;
        case 0x3D: Load<And>(AbsoluteIndexed<kRead>(s.X)); break;
        case 0x3E: Modify<Rol>(AbsoluteIndexed<kWrite>(s.X)); break;
        case 0x3F: Modify<Rla>(AbsoluteIndexed<kWrite>(s.X)); break;
        case 0x40: Rti(); break;
        case 0x41: Load<Eor>(IndexedIndirect()); break;
        case 0x42: Halt(opcode); return;
        case 0x43: Modify<Sre>(IndexedIndirect()); break;
        case 0x44: Load<Nop>(ZeroPage()); break;
        case 0x45: Load<Eor>(ZeroPage()); break;
        case 0x46: Modify<Lsr>(ZeroPage()); break;
        case 0x47: Modify<Sre>(ZeroPage()); break;
        case 0x48: PushRegister(s.A); break;
        case 0x49: Eor(s, Fetch()); break;
        case 0x4A: ModifyA<Lsr>(); break;
        case 0x4B: Alr(s, Fetch()); break;
        case 0x4C: s.PC = Absolute(); break;
        case 0x4D: Load<Eor>(Absolute()); break;
        case 0x4E: Modify<Lsr>(Absolute()); break;
        case 0x4F: Modify<Sre>(Absolute()); break;
        case 0x50: Branch((s.P & kFlagV) == 0); return;
        case 0x51: Load<Eor>(IndirectIndexed<kRead>()); break;
        case 0x52: Halt(opcode); return;
        case 0x53: Modify<Sre>(IndirectIndexed<kWrite>()); break;
        case 0x54: Load<Nop>(ZeroPageIndexed(s.X)); break;
        case 0x55: Load<Eor>(ZeroPageIndexed(s.X)); break;
        case 0x56: Modify<Lsr>(ZeroPageIndexed(s.X)); break;
        case 0x57: Modify<Sre>(ZeroPageIndexed(s.X)); break;
        case 0x58: ChangeFlag(kFlagI, false); break;
        case 0x59: Load<Eor>(AbsoluteIndexed<kRead>(s.Y)); break;
        case 0x5A: IdleRead(); break;
        case 0x5B: Modify<Sre>(AbsoluteIndexed<kWrite>(s.Y)); break;
        case 0x5C: Load<Nop>(AbsoluteIndexed<kRead>(s.X)); break;
        case 0x5D: Load<Eor>(AbsoluteIndexed<kRead>(s.X)); break;
        case 0x5E: Modify<Lsr>(AbsoluteIndexed<kWrite>(s.X)); break;
        case 0x5F: Modify<Sre>(AbsoluteIndexed<kWrite>(s.X)); break;
        case 0x60: Rts(); break;
        case 0x61: Load<Adc>(IndexedIndirect()); break;
        case 0x62: Halt(opcode); return;
        case 0x63: Modify<Rra>(IndexedIndirect()); break;
        case 0x64: Load<Nop>(ZeroPage()); break;
        case 0x65: Load<Adc>(ZeroPage()); break;
        case 0x66: Modify<Ror>(ZeroPage()); break;
        case 0x67: Modify<Rra>(ZeroPage()); break;
        case 0x68: PullRegister<Lda>(); break;
        case 0x69: Adc(s, Fetch()); break;
        case 0x6A: ModifyA<Ror>(); break;
        case 0x6B: Arr(s, Fetch()); break;
        case 0x6C: JmpIndirect(); break;
        case 0x6D: Load<Adc>(Absolute()); break;
        case 0x6E: Modify<Ror>(Absolute()); break;
        case 0x6F: Modify<Rra>(Absolute()); break;
        case 0x70: Branch((s.P & kFlagV) != 0); return;
        case 0x71: Load<Adc>(IndirectIndexed<kRead>()); break;
        case 0x72: Halt(opcode); return;
        case 0x73: Modify<Rra>(IndirectIndexed<kWrite>()); break;
        case 0x74: Load<Nop>(ZeroPageIndexed(s.X)); break;
        case 0x75: Load<Adc>(ZeroPageIndexed(s.X)); break;
        case 0x76: Modify<Ror>(ZeroPageIndexed(s.X)); break;
        case 0x77: Modify<Rra>(ZeroPageIndexed(s.X)); break;
        case 0x78: ChangeFlag(kFlagI, true); break;
        case 0x79: Load<Adc>(AbsoluteIndexed<kRead>(s.Y)); break;
        case 0x7A: IdleRead(); break;
        case 0x7B: Modify<Rra>(AbsoluteIndexed<kWrite>(s.Y)); break;
        case 0x7C: Load<Nop>(AbsoluteIndexed<kRead>(s.X)); break;
        case 0x7D: Load<Adc>(AbsoluteIndexed<kRead>(s.X)); break;
        case 0x7E: Modify<Ror>(AbsoluteIndexed<kWrite>(s.X)); break;
        case 0x7F: Modify<Rra>(AbsoluteIndexed<kWrite>(s.X)); break;
        case 0x80: Nop(s, Fetch()); break;
        case 0x81: Write(IndexedIndirect(), s.A); break;
        case 0x82: Nop(s, Fetch()); break;
        case 0x83: Write(IndexedIndirect(), Byte(s.A & s.X)); break;
        case 0x84: Write(ZeroPage(), s.Y); break;
        case 0x85: Write(ZeroPage(), s.A); break;
        case 0x86: Write(ZeroPage(), s.X); break;
        case 0x87: Write(ZeroPage(), Byte(s.A & s.X)); break;
        case 0x88: Internal<Ldy>(Byte(s.Y - 1)); break;
        case 0x89: Nop(s, Fetch()); break;
        case 0x8A: Internal<Lda>(s.X); break;
        case 0x8B: Ane(s, Fetch()); break;
        case 0x8C: Write(Absolute(), s.Y); break;
        case 0x8D: Write(Absolute(), s.A); break;
        case 0x8E: Write(Absolute(), s.X); break;
        case 0x8F: Write(Absolute(), Byte(s.A & s.X)); break;
        case 0x90: Branch((s.P & kFlagC) == 0); return;
        case 0x91: Write(IndirectIndexed<kWrite>(), s.A); break;
        case 0x92: Halt(opcode); return;
        case 0x93: StoreHighAnd(IndirectBase(), s.Y, Byte(s.A & s.X)); break;
        case 0x94: Write(ZeroPageIndexed(s.X), s.Y); break;
        case 0x95: Write(ZeroPageIndexed(s.X), s.A); break;
        case 0x96: Write(ZeroPageIndexed(s.Y), s.X); break;
        case 0x97: Write(ZeroPageIndexed(s.Y), Byte(s.A & s.X)); break;
        case 0x98: Internal<Lda>(s.Y); break;
        case 0x99: Write(AbsoluteIndexed<kWrite>(s.Y), s.A); break;
        case 0x9A: Internal<LoadS>(s.X); break;
        case 0x9B: Tas(); break;
        case 0x9C: StoreHighAnd(Absolute(), s.X, s.Y); break;
        case 0x9D: Write(AbsoluteIndexed<kWrite>(s.X), s.A); break;
        case 0x9E: StoreHighAnd(Absolute(), s.Y, s.X); break;
        case 0x9F: StoreHighAnd(Absolute(), s.Y, Byte(s.A & s.X)); break;
        case 0xA0: Ldy(s, Fetch()); break;
        case 0xA1: Load<Lda>(IndexedIndirect()); break;
        case 0xA2: Ldx(s, Fetch()); break;
        case 0xA3: Load<Lax>(IndexedIndirect()); break;
        case 0xA4: Load<Ldy>(ZeroPage()); break;
        case 0xA5: Load<Lda>(ZeroPage()); break;
        case 0xA6: Load<Ldx>(ZeroPage()); break;
        case 0xA7: Load<Lax>(ZeroPage()); break;
        case 0xA8: Internal<Ldy>(s.A); break;
        case 0xA9: Lda(s, Fetch()); break;
        case 0xAA: Internal<Ldx>(s.A); break;
        case 0xAB: Lxa(s, Fetch()); break;
        case 0xAC: Load<Ldy>(Absolute()); break;
        case 0xAD: Load<Lda>(Absolute()); break;
        case 0xAE: Load<Ldx>(Absolute()); break;
        case 0xAF: Load<Lax>(Absolute()); break;
        case 0xB0: Branch((s.P & kFlagC) != 0); return;
        case 0xB1: Load<Lda>(IndirectIndexed<kRead>()); break;
        case 0xB2: Halt(opcode); return;
        case 0xB3: Load<Lax>(IndirectIndexed<kRead>()); break;
        case 0xB4: Load<Ldy>(ZeroPageIndexed(s.X)); break;
        case 0xB5: Load<Lda>(ZeroPageIndexed(s.X)); break;
        case 0xB6: Load<Ldx>(ZeroPageIndexed(s.Y)); break;
        case 0xB7: Load<Lax>(ZeroPageIndexed(s.Y)); break;
        case 0xB8: ChangeFlag(kFlagV, false); break;
        case 0xB9: Load<Lda>(AbsoluteIndexed<kRead>(s.Y)); break;
        case 0xBA: Internal<Ldx>(s.S); break;
        case 0xBB: Load<Las>(AbsoluteIndexed<kRead>(s.Y)); break;
        case 0xBC: Load<Ldy>(AbsoluteIndexed<kRead>(s.X)); break;
        case 0xBD: Load<Lda>(AbsoluteIndexed<kRead>(s.X)); break;
        case 0xBE: Load<Ldx>(AbsoluteIndexed<kRead>(s.Y)); break;
        case 0xBF: Load<Lax>(AbsoluteIndexed<kRead>(s.Y)); break;
        case 0xC0: Cpy(s, Fetch()); break;
        case 0xC1: Load<Cmp>(IndexedIndirect()); break;
        case 0xC2: Nop(s, Fetch()); break;
        case 0xC3: Modify<Dcp>(IndexedIndirect()); break;
        case 0xC4: Load<Cpy>(ZeroPage()); break;
        case 0xC5: Load<Cmp>(ZeroPage()); break;
        case 0xC6: Modify<Dec>(ZeroPage()); break;
        case 0xC7: Modify<Dcp>(ZeroPage()); break;
        case 0xC8: Internal<Ldy>(Byte(s.Y + 1)); break;
        case 0xC9: Cmp(s, Fetch()); break;
        case 0xCA: Internal<Ldx>(Byte(s.X - 1)); break;
        case 0xCB: Sbx(s, Fetch()); break;
        case 0xCC: Load<Cpy>(Absolute()); break;
        case 0xCD: Load<Cmp>(Absolute()); break;
        case 0xCE: Modify<Dec>(Absolute()); break;
        case 0xCF: Modify<Dcp>(Absolute()); break;
        case 0xD0: Branch((s.P & kFlagZ) == 0); return;
        case 0xD1: Load<Cmp>(IndirectIndexed<kRead>()); break;
        case 0xD2: Halt(opcode); return;
        case 0xD3: Modify<Dcp>(IndirectIndexed<kWrite>()); break;
        case 0xD4: Load<Nop>(ZeroPageIndexed(s.X)); break;
        case 0xD5: Load<Cmp>(ZeroPageIndexed(s.X)); break;
        case 0xD6: Modify<Dec>(ZeroPageIndexed(s.X)); break;
        case 0xD7: Modify<Dcp>(ZeroPageIndexed(s.X)); break;
        case 0xD8: ChangeFlag(kFlagD, false); break;
        case 0xD9: Load<Cmp>(AbsoluteIndexed<kRead>(s.Y)); break;
        case 0xDA: IdleRead(); break;
        case 0xDB: Modify<Dcp>(AbsoluteIndexed<kWrite>(s.Y)); break;
        case 0xDC: Load<Nop>(AbsoluteIndexed<kRead>(s.X)); break;
        case 0xDD: Load<Cmp>(AbsoluteIndexed<kRead>(s.X)); break;
        case 0xDE: Modify<Dec>(AbsoluteIndexed<kWrite>(s.X)); break;
        case 0xDF: Modify<Dcp>(AbsoluteIndexed<kWrite>(s.X)); break;
        case 0xE0: Cpx(s, Fetch()); break;
        case 0xE1: Load<Sbc>(IndexedIndirect()); break;
        case 0xE2: Nop(s, Fetch()); break;
        case 0xE3: Modify<Isc>(IndexedIndirect()); break;
        case 0xE4: Load<Cpx>(ZeroPage()); break;
        case 0xE5: Load<Sbc>(ZeroPage()); break;
        case 0xE6: Modify<Inc>(ZeroPage()); break;
        case 0xE7: Modify<Isc>(ZeroPage()); break;
        case 0xE8: Internal<Ldx>(Byte(s.X + 1)); break;
        case 0xE9: Sbc(s, Fetch()); break;
        case 0xEA: IdleRead(); break;
        case 0xEB: Sbc(s, Fetch()); break;
        case 0xEC: Load<Cpx>(Absolute()); break;
        case 0xED: Load<Sbc>(Absolute()); break;
        case 0xEE: Modify<Inc>(Absolute()); break;
        case 0xEF: Modify<Isc>(Absolute()); break;
        case 0xF0: Branch((s.P & kFlagZ) != 0); return;
        case 0xF1: Load<Sbc>(IndirectIndexed<kRead>()); break;
        case 0xF2: Halt(opcode); return;
        case 0xF3: Modify<Isc>(IndirectIndexed<kWrite>()); break;
        case 0xF4: Load<Nop>(ZeroPageIndexed(s.X)); break;
        case 0xF5: Load<Sbc>(ZeroPageIndexed(s.X)); break;
        case 0xF6: Modify<Inc>(ZeroPageIndexed(s.X)); break;
        case 0xF7: Modify<Isc>(ZeroPageIndexed(s.X)); break;
        case 0xF8: ChangeFlag(kFlagD, true); break;
        case 0xF9: Load<Sbc>(AbsoluteIndexed<kRead>(s.Y)); break;
        case 0xFA: IdleRead(); break;
        case 0xFB: Modify<Isc>(AbsoluteIndexed<kWrite>(s.Y)); break;
        case 0xFC: Load<Nop>(AbsoluteIndexed<kRead>(s.X)); break;
        case 0xFD: Load<Sbc>(AbsoluteIndexed<kRead>(s.X)); break;
        case 0xFE: Modify<Inc>(AbsoluteIndexed<kWrite>(s.X)); break;
        case 0xFF: Modify<Isc>(AbsoluteIndexed<kWrite>(s.X)); break;
    }
    // An instruction acts on the poll of its next to last cycle.
    s.InterruptDue = s.PollPrevious;
}
