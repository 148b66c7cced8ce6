// 6502 processor core: register record, reset, interrupt entry, the per-line run loop and all
// 256 opcodes. A template over its bus so that BusFetch/BusRead/BusWrite inline into the loop.
#pragma once

#include <cstdint>

#include "processor/cpu_state.h"
#include "processor/record_run.h"
#include "processor/windowed_run.h"

// Bus supplies: uint8_t BusFetch(uint16_t); uint8_t BusRead(uint16_t);
//               void BusWrite(uint16_t, uint8_t); LineEvent LineTick();
// CpuReset(cpu, bus) and CpuInterrupt(cpu, bus, event) are in record_run.h.

// Runs lines until LineTick answers leStop; returns PC then. A bus with code windows gets the
// windowed loop (see HasCodeWindows), any other the loop on the record.
template <class Bus>
uint16_t CpuRun(CpuState& cpu, Bus& bus) {
    if constexpr (mf6502_detail::HasCodeWindows<Bus>) {
        return mf6502_detail::CpuRunWindowed(cpu, bus);
    } else {
        return mf6502_detail::CpuRunRecord(cpu, bus);
    }
}
