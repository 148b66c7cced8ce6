// The shared MIDI output service and the headless runner's recorder: handles meeting in one
// device, invalid messages kept from devices, and a recorded file read back with midicsv.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "platform/midi_file.h"
#include "platform/midi_output.h"
#include "platform/midi_shared_service.h"
#include "sound/mmcx.h"
#include "sound/sound_ports.h"

namespace {

// Stands in for a synthesiser or sequencer port.
struct DeviceLog {
    int starts = 0;
    std::vector<uint32_t> sent;  // 0 marks a Silence()
};

class FakeDevice : public MidiDevice {
public:
    FakeDevice(DeviceLog& log, bool works) : log_(log), works_(works) {}
    bool Start() override {
        ++log_.starts;
        return works_;
    }
    void Send(uint32_t message) override { log_.sent.push_back(message); }
    void Silence() override { log_.sent.push_back(0); }

private:
    DeviceLog& log_;
    bool works_;
};

TEST(SharedMidiService, HandlesMeetInOneDeviceAndInvalidMessagesStayOut) {
    DeviceLog device;
    SharedMidiService midi(std::make_unique<FakeDevice>(device, true));
    MidiHandle tone = 0;
    MidiHandle machine = 0;
    ASSERT_TRUE(midi.Open(tone));
    ASSERT_TRUE(midi.Open(machine));
    EXPECT_NE(tone, 0u);
    EXPECT_NE(tone, machine);

    midi.Reset(tone);
    midi.ShortMsg(tone, 0x50C0);
    midi.ShortMsg(machine, 0x49C0);
    midi.ShortMsg(machine, 0x00404490);
    midi.ShortMsg(machine, 0x0000E890);  // note 232
    midi.ShortMsg(machine, 0x00904490);  // velocity 144
    midi.ShortMsg(machine, 0x00000044);  // no status byte
    midi.ShortMsg(machine, 0x00FF49C0);  // a program change has one data byte: the rest is noise
    midi.ShortMsg(0, 0x49C0);            // never a handle
    midi.ShortMsg(machine + tone + 5, 0x49C0);
    midi.Close(machine);
    midi.ShortMsg(machine, 0x49C0);  // closed
    EXPECT_EQ(device.sent, (std::vector<uint32_t>{0, 0x50C0, 0x49C0, 0x00404490, 0x00FF49C0}));

    // Closing the last handle leaves nothing sounding.
    midi.Close(tone);
    EXPECT_EQ(device.sent.back(), 0u);
    EXPECT_EQ(device.starts, 1);
}

TEST(SharedMidiService, DeviceThatCannotStartFailsEveryOpen) {
    DeviceLog device;
    SharedMidiService midi(std::make_unique<FakeDevice>(device, false));
    for (int attempt = 0; attempt < 2; ++attempt) {
        MidiHandle handle = 99;
        EXPECT_FALSE(midi.Open(handle));
        EXPECT_EQ(handle, 0u);
    }
    EXPECT_EQ(device.starts, 1);  // a missing device is not searched for at every start

    MidiHandle handle = 99;
    EXPECT_FALSE(CreateMidiService("none")->Open(handle));
    EXPECT_EQ(handle, 0u);
}

TEST(SharedMidiService, ToneGeneratorNeverReachesADestroyedService) {
    DeviceLog first;
    DeviceLog second;
    int module = 0;
    auto old = std::make_unique<SharedMidiService>(std::make_unique<FakeDevice>(first, true));
    ToneStart(*old, &module, 44, 255);
    old.reset();  // the window replaced its service
    SharedMidiService fresh(std::make_unique<FakeDevice>(second, true));
    EXPECT_EQ(ToneStart(fresh, &module, 44, 255), 1);
    EXPECT_EQ(second.sent, (std::vector<uint32_t>{0, 0x50C0, 0x50C1, 0x50C2, 0x50C3}));
    ToneStop();
}

class NullHost : public Host {
public:
    explicit NullHost(MidiService& midi) : midi_(midi) {}
    MidiService& Midi() override { return midi_; }

private:
    MidiService& midi_;
};

std::string RunCommand(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return output;
    char buffer[512];
    while (fgets(buffer, sizeof(buffer), pipe) != nullptr) output += buffer;
    pclose(pipe);
    return output;
}

class MidiCaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder =
            std::filesystem::temp_directory_path() /
            ("zorbel_midi_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        ToneStop();
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder;
};

// What the headless runner does: the tone generator and the machine share the recorder, frames
// pass between the game's writes.
TEST_F(MidiCaptureTest, RecordsToneGeneratorAndNotesTimedByFrames) {
    std::vector<uint32_t> logged;
    const std::filesystem::path file = folder / "tune.mid";
    MidiCaptureService capture([&](uint32_t m) { logged.push_back(m); }, file);
    NullHost host(capture);
    auto machine = std::make_unique<Machine>(host);
    machine->Sound = &MidiSound();
    int module = 0;

    ToneStart(capture, &module, 44, 255);
    machine->MidiOut = std::make_unique<MidiHandle>(0);
    machine->MidiOpen = capture.Open(*machine->MidiOut);
    capture.AdvanceFrame();
    machine->BusWrite(0x4003, 0x08);  // frame 1: period 0, note byte 232
    machine->BusWrite(0x4002, 0xFD);  // frame 1: period 253, note 68
    for (int i = 0; i < 200; ++i) capture.AdvanceFrame();
    machine->BusWrite(0x4003, 0x00);  // frame 201: note 68 off
    for (int i = 0; i < 3; ++i) capture.AdvanceFrame();
    capture.Finish();

    // The log sees everything, the invalid note byte too.
    EXPECT_EQ(logged, (std::vector<uint32_t>{0x50C0, 0x50C1, 0x50C2, 0x50C3, 0x49C0, 0x0040E890,
                                             0x49C0, 0x00404490, 0x49C0, 0x00004490}));

    if (RunCommand("command -v midicsv").empty()) GTEST_SKIP() << "midicsv is not installed";
    const std::string csv = RunCommand("midicsv '" + file.string() + "'");
    EXPECT_EQ(csv,
              "0, 0, Header, 0, 1, 100\n"
              "1, 0, Start_track\n"
              "1, 0, Tempo, 1663927\n"
              "1, 0, Program_c, 0, 80\n"
              "1, 0, Program_c, 1, 80\n"
              "1, 0, Program_c, 2, 80\n"
              "1, 0, Program_c, 3, 80\n"
              "1, 1, Program_c, 0, 73\n"
              "1, 1, Program_c, 0, 73\n"
              "1, 1, Note_on_c, 0, 68, 64\n"
              "1, 201, Program_c, 0, 73\n"
              "1, 201, Note_on_c, 0, 68, 0\n"
              "1, 204, End_track\n"
              "0, 0, End_of_file\n");
}

TEST_F(MidiCaptureTest, FileIsTheSameOnEveryRunAndFailuresAreReported) {
    auto record = [](const std::filesystem::path& file) {
        MidiCaptureService capture(nullptr, file);
        MidiHandle handle = 0;
        EXPECT_TRUE(capture.Open(handle));
        capture.ShortMsg(handle, 0x49C0);
        capture.AdvanceFrame();
        capture.ShortMsg(handle, 0x0000E890);  // not a MIDI message: kept out of the file
        capture.ShortMsg(handle, 0x00404490);
        capture.Finish();
    };
    record(folder / "a.mid");
    record(folder / "b.mid");
    auto bytes = [](const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    };
    const std::vector<char> expected = {'M', 'T',    'h',  'd',  0,    0,    0,      6,
                                        0,   0,      0,    1,    0,    100,               //
                                        'M', 'T',    'r',  'k',  0,    0,    0,      18,  //
                                        0,   '\xFF', 0x51, 3,    0x19, 0x63, '\xB7',      // tempo
                                        0,   '\xC0', 0x49,                                //
                                        1,   '\x90', 0x44, 0x40,                          //
                                        0,   '\xFF', 0x2F, 0};
    EXPECT_EQ(bytes(folder / "a.mid"), expected);
    EXPECT_EQ(bytes(folder / "b.mid"), expected);

    MidiCaptureService unwritable(nullptr, folder / "missing" / "tune.mid");
    EXPECT_THROW(unwritable.Finish(), std::runtime_error);
    MidiCaptureService logOnly(nullptr, {});
    EXPECT_NO_THROW(logOnly.Finish());
}

}  // namespace
