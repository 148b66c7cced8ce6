// Sound-register writes through the machine's bus, against the exact MIDI messages, status
// texts and length figures they produce.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include "machine/machine.h"
#include "sound/sound_ports.h"
#include "tests/support/test_machine.h"

namespace {

constexpr MidiHandle kMachineHandle = 7;
constexpr uint32_t kProgram73 = 0x000049C0;

struct PeriodCase {
    const char* name;
    std::vector<Write> preset;  // stored in IoRegs without any action
    std::vector<Write> writes;  // through the bus
    std::vector<uint32_t> messages;
    const char* status;
    int channel;
    int32_t length;  // ChannelLength[channel] afterwards
};

class SoundPortsTest : public ::testing::TestWithParam<PeriodCase> {
protected:
    SoundPortsTest() : machine(std::make_unique<Machine>(host)) {
        machine->Sound = &MidiSound();
        machine->MidiOut = std::make_unique<MidiHandle>(kMachineHandle);
        machine->MidiOpen = true;
    }
    void Preset(const std::vector<Write>& writes) {
        for (const Write& w : writes) machine->IoRegs[w.address - 0x4000] = w.value;
    }
    std::vector<MidiCall> Notes(const std::vector<uint32_t>& messages) {
        std::vector<MidiCall> calls;
        for (uint32_t m : messages) calls.push_back(Sent(kMachineHandle, m));
        return calls;
    }

    TestHost host;
    std::unique_ptr<Machine> machine;
};

TEST_P(SoundPortsTest, PeriodWriteSendsNoteAndShowsText) {
    const PeriodCase& c = GetParam();
    Preset(c.preset);
    for (const Write& w : c.writes) machine->BusWrite(w.address, w.value);
    EXPECT_EQ(host.midi.calls, Notes(c.messages));
    EXPECT_EQ(host.statusText, c.status);
    EXPECT_EQ(machine->ChannelLength[c.channel], c.length);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SoundPortsTest,
    ::testing::Values(
        PeriodCase{.name = "A440",
                   .preset = {{0x4003, 0x08}},
                   .writes = {{0x4002, 0xFD}},
                   .messages = {kProgram73, 0x00404490},
                   .status = "ch : 0 freq : 440 octava : 4 f : 68 len : 0",
                   .channel = 0,
                   .length = 24},
        PeriodCase{.name = "LengthIndexZeroIsVelocityZero",
                   .preset = {},
                   .writes = {{0x4002, 0xFD}},
                   .messages = {kProgram73, 0x00004490},
                   .status = "ch : 0 freq : 440 octava : 4 f : 68 len : 0",
                   .channel = 0,
                   .length = 8},
        PeriodCase{.name = "PeriodZeroSendsNoteAbove127",
                   .preset = {},
                   .writes = {{0x4002, 0x00}},
                   .messages = {kProgram73, 0x0000E890},
                   .status = "ch : 0 freq : 46324 octava : 8 f : 232 len : 0",
                   .channel = 0,
                   .length = 8},
        PeriodCase{.name = "LongestPeriod",
                   .preset = {{0x4002, 0xFF}},
                   .writes = {{0x4003, 0x07}},
                   .messages = {kProgram73, 0x00003990},
                   .status = "ch : 0 freq : 54 octava : 1 f : 57 len : 0",
                   .channel = 0,
                   .length = 8},
        // 388 Hz is the top of block 3, 389 Hz the bottom of block 4 (fnum 512: note 0).
        PeriodCase{.name = "BlockBoundaryBelow",
                   .preset = {{0x4003, 0x01}},
                   .writes = {{0x4002, 0x1F}},
                   .messages = {kProgram73, 0x0000FE90},
                   .status = "ch : 0 freq : 388 octava : 3 f : 254 len : 0",
                   .channel = 0,
                   .length = 8},
        PeriodCase{.name = "BlockBoundaryAbove",
                   .preset = {{0x4003, 0x01}},
                   .writes = {{0x4002, 0x1E}},
                   .messages = {kProgram73, 0x00000090},
                   .status = "ch : 0 freq : 389 octava : 4 f : 0 len : 0",
                   .channel = 0,
                   .length = 8},
        // The text shows the length figure left by the previous write to the channel.
        PeriodCase{.name = "SecondWriteShowsPreviousLength",
                   .preset = {{0x4002, 0xFD}},
                   .writes = {{0x4003, 0x08}, {0x4003, 0x10}},
                   .messages = {kProgram73, 0x00404490, kProgram73, 0x00404490},
                   .status = "ch : 0 freq : 440 octava : 4 f : 68 len : 24",
                   .channel = 0,
                   .length = 40},
        // The program always goes to MIDI channel 0; the note to the sound channel's.
        PeriodCase{.name = "Channel1",
                   .preset = {{0x4006, 0xFD}},
                   .writes = {{0x4007, 0xF8}},
                   .messages = {kProgram73, 0x00404491},
                   .status = "ch : 1 freq : 440 octava : 4 f : 68 len : 0",
                   .channel = 1,
                   .length = 504},
        PeriodCase{.name = "Channel2LengthFigure",
                   .preset = {},
                   .writes = {{0x400B, 0xF8}},
                   .messages = {kProgram73, 0x0040E892},
                   .status = "ch : 2 freq : 46324 octava : 8 f : 232 len : 0",
                   .channel = 2,
                   .length = 33},
        PeriodCase{.name = "Channel3LengthFigure",
                   .preset = {},
                   .writes = {{0x400F, 0xF8}},
                   .messages = {kProgram73, 0x0040E893},
                   .status = "ch : 3 freq : 46324 octava : 8 f : 232 len : 0",
                   .channel = 3,
                   .length = 31},
        PeriodCase{.name = "Channel0LengthFigure",
                   .preset = {},
                   .writes = {{0x4003, 0xF8}},
                   .messages = {kProgram73, 0x0040E890},
                   .status = "ch : 0 freq : 46324 octava : 8 f : 232 len : 0",
                   .channel = 0,
                   .length = 504}),
    [](const auto& test) { return test.param.name; });

TEST(SoundPorts, ClosedOutputStillShowsTextButSendsNothing) {
    TestHost host;
    auto machine = std::make_unique<Machine>(host);
    machine->Sound = &MidiSound();
    machine->MidiOut = std::make_unique<MidiHandle>(kMachineHandle);
    machine->MidiOpen = false;
    machine->BusWrite(0x4003, 0x08);
    machine->BusWrite(0x4002, 0xFD);
    EXPECT_TRUE(host.midi.calls.empty());
    EXPECT_EQ(host.statusText, "ch : 0 freq : 440 octava : 4 f : 68 len : 24");
    EXPECT_EQ(machine->ChannelLength[0], 24);
}

TEST(SoundPorts, EnableWriteZeroesSwitchedOffLengthsAndSendsNothing) {
    TestHost host;
    auto machine = std::make_unique<Machine>(host);
    machine->Sound = &MidiSound();
    machine->MidiOut = std::make_unique<MidiHandle>(kMachineHandle);
    machine->MidiOpen = true;
    for (int32_t& length : machine->ChannelLength) length = 9;
    machine->BusWrite(0x4015, 0x05);
    EXPECT_EQ(std::vector<int32_t>(machine->ChannelLength, machine->ChannelLength + 4),
              (std::vector<int32_t>{9, 0, 9, 0}));
    EXPECT_TRUE(host.midi.calls.empty());
    EXPECT_EQ(host.statusUpdates, 0);
    EXPECT_EQ(machine->IoRegs[0x15], 0x05);
}

TEST(SoundPorts, StoreOnlyPortsSendNothingAndKeepText) {
    TestHost host;
    auto machine = std::make_unique<Machine>(host);
    machine->Sound = &MidiSound();
    machine->MidiOut = std::make_unique<MidiHandle>(kMachineHandle);
    machine->MidiOpen = true;
    for (int address : {0x4000, 0x4001, 0x4004, 0x4005, 0x4008, 0x4009, 0x400C, 0x400D, 0x4010,
                        0x4011, 0x4012, 0x4013, 0x4017}) {
        machine->BusWrite(static_cast<uint16_t>(address), 0xFF);
        EXPECT_EQ(machine->IoRegs[address - 0x4000], 0xFF) << std::hex << address;
    }
    EXPECT_TRUE(host.midi.calls.empty());
    EXPECT_EQ(host.statusUpdates, 0);
    EXPECT_EQ(std::vector<int32_t>(machine->ChannelLength, machine->ChannelLength + 4),
              (std::vector<int32_t>{0, 0, 0, 0}));
}

}  // namespace
