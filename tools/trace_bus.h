// The bus the processor runs on when --trace is given: the machine, plus one line per
// instruction. The ordinary run uses the machine itself as its bus, so tracing costs nothing
// when it is off.
//
// To see every instruction start, the run loop is given a line budget of one cycle: it then
// calls LineTick after each instruction, and the first fetch after that is the next opcode
// (an interrupt entry fetches nothing). This bus keeps the real line budget itself and passes a
// LineTick on to the machine only when 115 cycles are spent, so the emulation is unchanged.
#pragma once

#include <cstdint>
#include <cstdio>

#include "machine/machine.h"

class TracingBus {
public:
    TracingBus(Machine& machine, std::FILE* out) : machine_(machine), out_(out) {}

    // Runs the machine's processor to the end, tracing, and leaves its record as an untraced
    // run would.
    uint16_t Run() {
        CpuState& cpu = machine_.Cpu;
        lineBudget_ = cpu.LineBudget;
        cyclesLeft_ = cpu.CyclesLeft;
        cpu.LineBudget = 1;
        cpu.CyclesLeft = 1;
        const uint16_t pc = CpuRun(cpu, *this);
        cpu.LineBudget = lineBudget_;
        cpu.CyclesLeft = cyclesLeft_;
        return pc;
    }

    uint8_t BusFetch(uint16_t address) {
        const uint8_t value = machine_.BusFetch(address);
        if (opcodeNext_) {
            opcodeNext_ = false;
            const CpuState& cpu = machine_.Cpu;
            std::fprintf(out_, "%04X %02X A=%02X X=%02X Y=%02X P=%02X S=%02X\n", address, value,
                         cpu.A, cpu.X, cpu.Y, cpu.P, cpu.S);
        }
        return value;
    }
    uint8_t BusRead(uint16_t address) { return machine_.BusRead(address); }
    // A port write is told the real line's count (see Machine::BusWriteTimed): what was left
    // at the last instruction's end, less what the core has charged on its budget of 1 since.
    void BusWrite(uint16_t address, uint8_t value) {
        machine_.BusWriteTimed(address, value, cyclesLeft_ + machine_.Cpu.CyclesLeft - 2);
    }

    LineEvent LineTick() {
        opcodeNext_ = true;
        // The core charged everything since its budget of 1 was last loaded.
        cyclesLeft_ -= 1 - machine_.Cpu.CyclesLeft;
        if (cyclesLeft_ > 0) return leNone;
        cyclesLeft_ = lineBudget_;
        return machine_.LineTick();
    }

private:
    Machine& machine_;
    std::FILE* out_;
    int32_t lineBudget_ = 0;
    int32_t cyclesLeft_ = 0;  // of the real line
    bool opcodeNext_ = true;
};
