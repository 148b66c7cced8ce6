// The tone generator's start sequence and its hand-over from one cartridge start to the next.
#include <gtest/gtest.h>

#include <vector>

#include "sound/mmcx.h"
#include "tests/support/test_machine.h"

namespace {

class ToneGeneratorTest : public ::testing::Test {
protected:
    // The generator is one per process: leave it stopped for the next test.
    void TearDown() override { ToneStop(); }
    int module = 0;
};

std::vector<MidiCall> StartSequence(MidiHandle handle) {
    return {Opened(handle),       ResetOf(handle),      Sent(handle, 0x50C0),
            Sent(handle, 0x50C1), Sent(handle, 0x50C2), Sent(handle, 0x50C3)};
}

TEST_F(ToneGeneratorTest, StartOpensResetsAndGivesChannelsProgram80) {
    RecordingMidi midi;
    EXPECT_EQ(ToneStart(midi, &module, 44, 255), 1);
    EXPECT_EQ(midi.calls, StartSequence(1));
}

TEST_F(ToneGeneratorTest, NextStartResetsAndClosesThePreviousOutputFirst) {
    RecordingMidi midi;
    ToneStart(midi, &module, 44, 255);
    midi.calls.clear();
    EXPECT_EQ(ToneStart(midi, &module, 44, 255), 1);
    std::vector<MidiCall> expected = {ResetOf(1), Closed(1)};
    for (const MidiCall& call : StartSequence(2)) expected.push_back(call);
    EXPECT_EQ(midi.calls, expected);
}

TEST_F(ToneGeneratorTest, WithoutDeviceReturnsOneAndSendsNothing) {
    RecordingMidi midi;
    midi.devicePresent = false;
    EXPECT_EQ(ToneStart(midi, &module, 44, 255), 1);
    EXPECT_EQ(ToneStart(midi, &module, 44, 255), 1);
    EXPECT_TRUE(midi.calls.empty());
}

TEST_F(ToneGeneratorTest, DetachedServiceIsNotReachedAgain) {
    RecordingMidi first;
    RecordingMidi second;
    ToneStart(first, &module, 44, 255);
    first.calls.clear();
    ToneDetach(second);  // not the generator's service: nothing happens
    EXPECT_TRUE(first.calls.empty());
    ToneDetach(first);
    EXPECT_EQ(first.calls, (std::vector<MidiCall>{ResetOf(1), Closed(1)}));
    first.calls.clear();
    ToneStart(second, &module, 44, 255);
    EXPECT_TRUE(first.calls.empty());
    EXPECT_EQ(second.calls, StartSequence(1));
}

}  // namespace
