// A flat 64 KB bus for the processor tests: every routine addresses the same memory, each
// access can be logged with the routine it used, and LineTick answers from a script.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <ostream>
#include <utility>
#include <vector>

#include "processor/mf6502.h"

enum class Via : uint8_t { Fetch, Read, Write };

struct Access {
    Via via;
    uint16_t address;
    uint8_t value;
    bool operator==(const Access&) const = default;
};

inline void PrintTo(const Access& a, std::ostream* os) {
    static const char* const kNames[] = {"Fetch", "Read", "Write"};
    *os << kNames[static_cast<int>(a.via)] << "($" << std::hex << a.address << ")";
}

struct FlatBus {
    std::array<uint8_t, 0x10000> Memory{};
    std::vector<Access> Log;
    bool Logging = false;

    // LineTick answers these in order, then leStop. OnTick runs first when set.
    std::deque<LineEvent> Answers;
    std::function<void()> OnTick;
    // When set, its CyclesLeft is recorded at every LineTick and every fetch.
    const CpuState* Watched = nullptr;
    std::vector<int32_t> CyclesAtTick;
    std::vector<std::pair<uint16_t, int32_t>> CyclesAtFetch;

    uint8_t BusFetch(uint16_t address) {
        if (Watched) CyclesAtFetch.emplace_back(address, Watched->CyclesLeft);
        return Note(Via::Fetch, address, Memory[address]);
    }
    uint8_t BusRead(uint16_t address) { return Note(Via::Read, address, Memory[address]); }
    uint8_t& At(uint16_t address) { return Memory[address]; }
    void Fill(uint8_t value) { Memory.fill(value); }
    void BusWrite(uint16_t address, uint8_t value) {
        Note(Via::Write, address, value);
        Memory[address] = value;
    }
    LineEvent LineTick() {
        if (Watched) CyclesAtTick.push_back(Watched->CyclesLeft);
        if (OnTick) OnTick();
        if (Answers.empty()) return leStop;
        const LineEvent event = Answers.front();
        Answers.pop_front();
        return event;
    }

    // CyclesLeft when the byte at address was first fetched; -999 when it never was.
    int32_t CyclesWhenFetched(uint16_t address) const {
        for (auto [a, cycles] : CyclesAtFetch)
            if (a == address) return cycles;
        return -999;
    }

    // Places bytes at an address; used to lay down small programs.
    void Put(uint16_t address, const std::vector<uint8_t>& bytes) {
        for (uint8_t b : bytes) Memory[address++] = b;
    }
    void PutWord(uint16_t address, uint16_t word) {
        Memory[address] = static_cast<uint8_t>(word);
        Memory[static_cast<uint16_t>(address + 1)] = static_cast<uint8_t>(word >> 8);
    }

private:
    uint8_t Note(Via via, uint16_t address, uint8_t value) {
        if (Logging) Log.push_back({via, address, value});
        return value;
    }
};

// A record as the machine holds it before a run: full line budget, no pending interrupt.
inline CpuState MakeCpu(uint16_t pc, uint8_t p = 0x20) {
    CpuState cpu{};
    cpu.P = p;
    cpu.S = 0xFF;
    cpu.PC = pc;
    cpu.LineBudget = 115;
    cpu.CyclesLeft = 115;
    return cpu;
}

// Runs exactly one instruction (the line ends after it) and returns the cycles it cost.
inline int32_t StepOne(CpuState& cpu, FlatBus& bus) {
    cpu.CyclesLeft = 1;
    bus.Watched = &cpu;
    bus.CyclesAtTick.clear();
    bus.Answers.clear();
    CpuRun(cpu, bus);
    return 1 - bus.CyclesAtTick.at(0);
}

// Flat memory again, but handed out as 8 KB code windows so that CpuRun takes the windowed
// loop. The blocks are apart, with guard bytes between them, so a fetch that ran past a
// window's end would read the guard instead of the next block.
struct WindowedBus {
    struct Block {
        std::array<uint8_t, 0x2000> bytes;
        std::array<uint8_t, 4> guard;
    };
    std::array<Block, 8> Blocks{};
    uint32_t MemoryEpoch = 0;

    WindowedBus() {
        for (Block& block : Blocks) block.guard.fill(0xDB);
    }
    uint8_t& At(uint16_t address) { return Blocks[address >> 13].bytes[address & 0x1FFF]; }
    void Fill(uint8_t value) {
        for (Block& block : Blocks) block.bytes.fill(value);
    }
    uint8_t BusFetch(uint16_t address) { return At(address); }
    uint8_t BusRead(uint16_t address) { return At(address); }
    void BusWrite(uint16_t address, uint8_t value) { At(address) = value; }
    LineEvent LineTick() { return leStop; }
    bool CodeWindowAt(uint16_t address, CodeWindow& window) {
        window = {Blocks[address >> 13].bytes.data(), static_cast<uint16_t>(address & 0xE000),
                  0x2000};
        return true;
    }
    static bool WriteMayRemap(uint16_t) { return false; }
    static bool ReadMayHaveEffects(uint16_t) { return false; }
};
static_assert(mf6502_detail::HasCodeWindows<WindowedBus>);
static_assert(!mf6502_detail::HasCodeWindows<FlatBus>);

// Memory that shows the same bytes at several addresses, with ports whose reads change things:
// $0000-$1FFF is 2 KB of work RAM four times over, $2000-$5FFF are ports (a read answers a
// register plus a counter and bumps the counter; a write stores into the register), $6000-$7FFF
// is 8 KB of RAM and $8000-$BFFF and $C000-$FFFF show the same 16 KB program. With Windowed, it
// hands out the work RAM, the RAM and the program as code windows (both program windows over
// the same bytes), so CpuRun takes the windowed loop; without, the loop on the record. Every
// block has guard bytes behind it, as in WindowedBus.
template <bool Windowed>
struct MirroredBus {
    template <size_t N>
    struct Block {
        std::array<uint8_t, N> bytes{};
        std::array<uint8_t, 4> guard{0xDB, 0xDB, 0xDB, 0xDB};
    };
    Block<0x800> WorkRam;
    Block<0x2000> Ram;
    Block<0x4000> Program;
    std::array<uint8_t, 8> Ports{};
    uint8_t PortReads = 0;  // what the next port read adds to the register
    uint32_t MemoryEpoch = 0;

    static bool IsPort(uint16_t address) { return address >= 0x2000 && address < 0x6000; }
    // Every byte behind an address; a port's is its register.
    uint8_t& At(uint16_t address) {
        if (address < 0x2000) return WorkRam.bytes[address & 0x7FF];
        if (IsPort(address)) return Ports[address & 7];
        if (address < 0x8000) return Ram.bytes[address & 0x1FFF];
        return Program.bytes[address & 0x3FFF];
    }
    // Opcode fetches and stack accesses have no effects, even on a port.
    uint8_t BusFetch(uint16_t address) { return At(address); }
    uint8_t BusRead(uint16_t address) {
        if (IsPort(address)) return static_cast<uint8_t>(Ports[address & 7] + PortReads++);
        return At(address);
    }
    void BusWrite(uint16_t address, uint8_t value) { At(address) = value; }
    LineEvent LineTick() { return leStop; }
    bool CodeWindowAt(uint16_t address, CodeWindow& window) requires Windowed {
        if (address < 0x2000) {
            window = {WorkRam.bytes.data(), static_cast<uint16_t>(address & 0xF800), 0x800};
        } else if (address >= 0x8000) {
            window = {Program.bytes.data(), static_cast<uint16_t>(address & 0xC000), 0x4000};
        } else if (address >= 0x6000) {
            window = {Ram.bytes.data(), 0x6000, 0x2000};
        } else {
            return false;
        }
        return true;
    }
    static bool WriteMayRemap(uint16_t) { return false; }
    static bool ReadMayHaveEffects(uint16_t address) { return IsPort(address); }
};
static_assert(mf6502_detail::HasCodeWindows<MirroredBus<true>>);
static_assert(!mf6502_detail::HasCodeWindows<MirroredBus<false>>);
