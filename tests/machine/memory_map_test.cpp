/*
 * Drives the machine through BusWrite, BusRead and BusFetch and checks what answers at each CPU
 * address: work RAM, save RAM, program ROM, the mapper hook or an I/O register. Results are judged
 * from the value read back, the machine's own arrays, the lines in host.logs and the text in
 * host.statusText. Since gtest builds a new fixture for each test, machine state set up in one
 * test does not carry over to the next.
 */
#include <gtest/gtest.h>

#include "tests/support/test_machine.h"

namespace {

class MemoryMapTest : public ::testing::Test, public TestMachine {};

TEST_F(MemoryMapTest, WorkRamAppearsFourTimes) {
    machine.BusWrite(0x0000, 0x55);
    machine.BusWrite(0x1FFF, 0x66);
    // The two bytes went in through different copies, so this also proves that writes are folded:
    // $1FFF lands on offset 0x7FF, which the second copy shows at $0FFF.
    for (int mirror : {0x0000, 0x0800, 0x1000, 0x1800}) {
        const auto address = static_cast<uint16_t>(mirror);
        EXPECT_EQ(machine.BusRead(address), 0x55) << std::hex << mirror;
        EXPECT_EQ(machine.BusFetch(address), 0x55) << std::hex << mirror;
        EXPECT_EQ(machine.BusRead(static_cast<uint16_t>(mirror + 0x7FF)), 0x66);
    }
}

TEST_F(MemoryMapTest, SaveRamIsReadableWithoutBattery) {
    machine.BusWrite(0x6000, 0x12);
    machine.BusWrite(0x7FFF, 0x34);
    EXPECT_EQ(machine.BusRead(0x6000), 0x12);
    EXPECT_EQ(machine.BusFetch(0x7FFF), 0x34);
    EXPECT_EQ(machine.SaveRam[0x1FFF], 0x34);
}

TEST_F(MemoryMapTest, ProgramAreaWritesGoToTheMapperNotTheRom) {
    // The lambda captures nothing, so the list must be static for it to be reachable. A static
    // outlives the test, hence the clear before use when tests are repeated in one process.
    static std::vector<std::pair<uint16_t, uint8_t>> seen;
    seen.clear();
    machine.Mapper.MapperWrite = [](Machine&, uint16_t address, uint8_t value) {
        seen.emplace_back(address, value);
    };
    rom[0] = 0xA9;
    rom[0x7FFF] = 0xC3;
    machine.BusWrite(0x8000, 0x01);
    machine.BusWrite(0xFFFF, 0x02);
    EXPECT_EQ(seen, (std::vector<std::pair<uint16_t, uint8_t>>{{0x8000, 1}, {0xFFFF, 2}}));
    // ROM offset 0x7FFF appears at $FFFF. The ROM bytes differ from the written 1 and 2, so a
    // write that reached the ROM would show here.
    EXPECT_EQ(machine.BusRead(0x8000), 0xA9);
    EXPECT_EQ(machine.BusFetch(0xFFFF), 0xC3);
    EXPECT_TRUE(host.logs.empty());
}

TEST_F(MemoryMapTest, UnansweredAccessesAreLoggedOncePerAccess) {
    // The picture registers are not mirrored, and the write-only ones cannot be read.
    struct Case {
        uint16_t address;
        bool read;
        const char* line;
    };
    const Case cases[] = {
        {0x2000, true, "Ignore read at address $2000"},
        {0x2001, true, "Ignore read at address $2001"},
        {0x2003, true, "Ignore read at address $2003"},
        {0x2004, true, "Ignore read at address $2004"},
        {0x2005, true, "Ignore read at address $2005"},
        {0x2006, true, "Ignore read at address $2006"},
        {0x2008, true, "Ignore read at address $2008"},
        {0x3FFA, true, "Ignore read at address $3FFA"},
        {0x4018, true, "Ignore read at address $4018"},
        {0x5FFF, true, "Ignore read at address $5FFF"},
        {0x2008, false, "Ignore write at address $2008"},
        {0x3FFF, false, "Ignore write at address $3FFF"},
        {0x4018, false, "Ignore write at address $4018"},
        {0x5ABC, false, "Ignore write at address $5ABC"},
    };
    for (const Case& c : cases) {
        host.logs.clear();
        // Two identical accesses must give two lines; a log that suppressed repeats would pass
        // with only one.
        for (int i = 0; i < 2; ++i) {
            if (c.read) {
                EXPECT_EQ(machine.BusRead(c.address), 0xFF) << c.line;
            } else {
                machine.BusWrite(c.address, 0x80);
            }
        }
        EXPECT_EQ(host.logs, (std::vector<std::string>{c.line, c.line}));
    }
    // A dropped write to $2008 must not reach the control register it would mirror.
    EXPECT_EQ(machine.PpuControl, 0);
}

TEST_F(MemoryMapTest, SoundAndJoypadPortsReadBackTheirLastWrite) {
    for (uint16_t address = 0x4000; address <= 0x4015; ++address) {
        if (address == 0x4014) continue;
        // Neighbouring ports get different bytes, $4000 gets 0x01 and $4015 gets 0x16, so a port
        // that answered with its neighbour's byte would fail.
        machine.BusWrite(address, static_cast<uint8_t>(address + 1));
        EXPECT_EQ(machine.BusRead(address), static_cast<uint8_t>(address + 1))
            << std::hex << address;
    }
    machine.BusWrite(0x4017, 0x40);
    EXPECT_EQ(machine.IoRegs[0x17], 0x40);
    EXPECT_EQ(machine.BusRead(0x4017), 0);  // the joypad 2 report, not the stored byte
    EXPECT_TRUE(host.logs.empty());
}

TEST_F(MemoryMapTest, PeriodRegistersSoundTheirOwnChannel) {
    for (int channel = 0; channel < 4; ++channel) {
        for (int reg : {2, 3}) {
            // Lengths and status text are reset on each pass, so a result can only come from the
            // two writes below.
            std::fill(std::begin(machine.ChannelLength), std::end(machine.ChannelLength), 0);
            host.statusText.clear();
            machine.BusWrite(static_cast<uint16_t>(0x4003 + 4 * channel), 0xF8);
            machine.BusWrite(static_cast<uint16_t>(0x4000 + 4 * channel + reg), 0xF8);
            // rfind with position 0 only matches at the start, making this a prefix test.
            EXPECT_EQ(host.statusText.rfind("ch : " + std::to_string(channel) + " ", 0), 0u)
                << host.statusText;
            for (int other = 0; other < 4; ++other) {
                EXPECT_EQ(machine.ChannelLength[other] != 0, other == channel)
                    << "write to channel " << channel << " register " << reg;
            }
        }
    }
    host.statusText.clear();
    // None of these is register 2 or 3 of a channel: $400D is register 1 of channel 3, and $4010
    // onwards lies past the four blocks of four.
    for (int address : {0x4000, 0x4001, 0x4008, 0x400D, 0x4010, 0x4013, 0x4017}) {
        machine.BusWrite(static_cast<uint16_t>(address), 0xFF);
    }
    EXPECT_EQ(host.statusText, "");
    machine.BusWrite(0x4015, 0x00);  // every channel switched off
    // The loop's last pass left this length nonzero, so zero here is a real change.
    EXPECT_EQ(machine.ChannelLength[3], 0);
    EXPECT_EQ(machine.IoRegs[0x15], 0);
}

TEST_F(MemoryMapTest, SpriteDmaPortIsNeverStored) {
    // A nonzero page number is used so that a stored byte could not pass for the expected 0.
    machine.BusWrite(0x4014, 0x02);
    EXPECT_EQ(machine.BusRead(0x4014), 0);
    EXPECT_EQ(machine.IoRegs[0x14], 0);
}

}  // namespace
