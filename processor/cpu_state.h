// The processor's register record, the line events the bus answers with, and the per-opcode
// tables that both run loops use.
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

// A block of memory that opcode and operand fetches may read directly (see HasCodeWindows):
// the byte for address A is base[A - start] for start <= A < start + size.
struct CodeWindow {
    const uint8_t* base;
    uint16_t start;
    uint32_t size;
};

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
