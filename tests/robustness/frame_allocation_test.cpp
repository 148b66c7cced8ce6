// Once a cartridge runs, a frame allocates nothing: every allocation made while frames run after
// a warm-up is counted through a replaced global operator new.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "cartridge/cartridge.h"
#include "cartridge/cartridge_start.h"
#include "machine/machine.h"
#include "tests/support/test_host.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

// Runs `frames` frames, pressing pseudo-random buttons, and notes the allocation count at the
// end of the warm-up and at the end of the run. Logs are counted, not kept.
class CountingHost : public Host {
public:
    Machine* machine = nullptr;
    long warmUpFrames = 0;
    long frames = 0;
    long frame = 0;
    long atWarmUp = 0;
    long atEnd = 0;
    long logLines = 0;
    RandomPad pad{.seed = 12345};
    AcceptingMidi midi;

    void AddLog(std::string_view) override { ++logLines; }
    void PumpMessages() override {
        ++frame;
        if (frame == warmUpFrames) atWarmUp = allocations.load();
        if (frame == frames) {
            atEnd = allocations.load();
            machine->Running = false;
        }
    }
    uint8_t PollInput1() override { return pad.Next(); }
    MidiService& Midi() override { return midi; }
};

TEST(FrameAllocationTest, RunningFramesAllocatesNothing) {
    for (const char* rom : {"nrom_test.nes", "demo.nes"}) {
        SCOPED_TRACE(rom);
        CountingHost host;
        auto machine = std::make_unique<Machine>(host);
        host.machine = machine.get();
        host.warmUpFrames = 60;
        host.frames = 3000;
        ASSERT_TRUE(BootCartridge(*machine, std::string(ZORBEL_ROM_DIR "/") + rom));
        machine->Running = true;
        const long logLinesBefore = host.logLines;
        CpuRun(machine->Cpu, *machine);

        ASSERT_EQ(host.frame, host.frames);
        ASSERT_GT(host.atWarmUp, 0) << "the counting operator new is not in force";
        EXPECT_EQ(host.atEnd - host.atWarmUp, 0)
            << "allocations in " << host.frames - host.warmUpFrames << " frames";
        EXPECT_EQ(host.logLines, logLinesBefore) << "the program made unanswered accesses";
        DischargeCartridge(*machine);
    }
}

}  // namespace
