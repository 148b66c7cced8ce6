// 6502 processor core: register record, reset, interrupt entry, the per-line run loop and all
// 256 opcodes. A template over its bus so that BusFetch/BusRead/BusWrite inline into the loop.
#pragma once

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

// TODO(processor): definitions.
