// The machine driven by the processor: a small program in a synthetic program ROM.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "machine/sound_sink.h"
#include "tests/machine/picture_fixture.h"

namespace {

// Just enough of a 6502 assembler for the programs below; labels are resolved as they go,
// so branches only go backwards.
class Asm {
public:
    explicit Asm(std::vector<uint8_t>& rom, uint16_t origin) : rom_(rom), pc_(origin) {}
    uint16_t Here() const { return pc_; }
    Asm& Label(const std::string& name) {
        labels_[name] = pc_;
        return *this;
    }
    Asm& Op(uint8_t opcode) { return Byte(opcode); }
    Asm& Imm(uint8_t opcode, uint8_t value) { return Byte(opcode).Byte(value); }
    Asm& Abs(uint8_t opcode, uint16_t address) {
        return Byte(opcode).Byte(static_cast<uint8_t>(address)).Byte(address >> 8);
    }
    Asm& Branch(uint8_t opcode, const std::string& label) {
        const int offset = labels_.at(label) - (pc_ + 2);
        return Byte(opcode).Byte(static_cast<uint8_t>(offset));
    }
    Asm& Jmp(const std::string& label) { return Abs(0x4C, labels_.at(label)); }
    // LDA #value / STA address
    Asm& Store(uint16_t address, uint8_t value) { return Imm(0xA9, value).Abs(0x8D, address); }
    Asm& SetVideoAddress(uint16_t address) {
        return Store(0x2006, static_cast<uint8_t>(address >> 8))
            .Store(0x2006, static_cast<uint8_t>(address));
    }
    // Writes `value` to $2007 `count` times.
    Asm& FillVideo(uint8_t value, uint8_t count) {
        const std::string loop = "fill" + std::to_string(pc_);
        Imm(0xA2, count).Imm(0xA9, value).Label(loop).Abs(0x8D, 0x2007).Op(0xCA);
        return Branch(0xD0, loop);
    }

private:
    Asm& Byte(int value) {
        rom_[pc_ - 0x8000] = static_cast<uint8_t>(value);
        ++pc_;
        return *this;
    }
    std::vector<uint8_t>& rom_;
    uint16_t pc_;
    std::map<std::string, uint16_t> labels_;
};

constexpr uint8_t kBackdrop = 0x0F, kStripe = 0x21, kSprite = 0x2A;
constexpr int kStripeTop = 16;  // name-table row 2
constexpr int kSpriteY = 100;

class ProgramTest : public ::testing::Test, public PictureFixture {
protected:
    void SetVectors(uint16_t nmi, uint16_t reset) {
        rom[0x7FFA] = static_cast<uint8_t>(nmi);
        rom[0x7FFB] = static_cast<uint8_t>(nmi >> 8);
        rom[0x7FFC] = static_cast<uint8_t>(reset);
        rom[0x7FFD] = static_cast<uint8_t>(reset >> 8);
    }
    // Sets up a palette, one solid tile, a stripe of it across name-table row 2 and then turns
    // on the picture with the vertical-blank interrupt. Each interrupt counts a frame at $10,
    // puts sprite 0 (the solid tile) at X = count, Y = 100 through a DMA of page 2, and resets
    // the scroll.
    void AssembleDemo() {
        Asm a(rom, 0xC000);
        const uint16_t reset = a.Here();
        a.Op(0x78).Op(0xD8).Imm(0xA2, 0xFF).Op(0x9A);  // SEI, CLD, LDX #$FF, TXS
        a.SetVideoAddress(0x3F00).Store(0x2007, kBackdrop).Store(0x2007, kStripe);
        a.SetVideoAddress(0x3F11).Store(0x2007, kSprite);
        a.SetVideoAddress(0x0010).FillVideo(0xFF, 8).FillVideo(0x00, 8);  // tile 1: value 1
        a.SetVideoAddress(0x2000 + 32 * 2).FillVideo(0x01, 32);
        a.Store(0x2001, 0x18).Store(0x2000, 0x80);
        a.Label("idle").Jmp("idle");

        const uint16_t nmi = a.Here();
        a.Imm(0xE6, 0x10);                    // INC $10
        a.Imm(0xA5, 0x10).Abs(0x8D, 0x0203);  // sprite 0 X
        a.Store(0x0200, kSpriteY).Store(0x0201, 0x01).Store(0x0202, 0x00);
        a.Store(0x4014, 0x02);
        a.Store(0x2005, 0x00).Store(0x2005, 0x00);
        a.Op(0x40);  // RTI
        SetVectors(nmi, reset);
    }
    // Lets `frames` frames run, then pauses from the message pump as the window would.
    void RunFrames(int frames) {
        host.onPump = [this, frames] {
            if (host.pumps == frames) machine.Running = false;
        };
        machine.ResetMachine();
        machine.Running = true;
        CpuRun(machine.Cpu, machine);
    }
};

TEST_F(ProgramTest, ResetClearsTheRegistersButKeepsMemoriesAndScroll) {
    SetVectors(0x0000, 0xC123);
    machine.FrameSkip = 1;
    machine.Pad1State = machine.Pad2State = 0xFF;
    machine.Pad1Bit = machine.Pad2Bit = 3;
    machine.PpuControl = machine.PpuMask = machine.PpuStatus = machine.SpriteAddress = 0xFF;
    machine.VramAddress = 0x2345;
    machine.DummyRead = false;
    machine.ScrollToggle = true;
    machine.CurrentLine = 150;
    machine.ScrollX = 8;
    machine.PendingScrollY = 16;
    machine.ScrollChanged = true;
    machine.BandStart = 77;
    machine.WorkRam[0x123] = 0x42;
    machine.VideoRam[0x3F00] = 0x21;
    machine.IoRegs[0x15] = 0x0F;

    machine.ResetMachine();

    EXPECT_EQ(host.logs, (std::vector<std::string>{"Resetting 6502 engine ..."}));
    EXPECT_EQ(machine.Cpu.PC, 0xC123);
    EXPECT_EQ(machine.Cpu.S, 0xFF);
    EXPECT_EQ(machine.FrameSkip, 0);
    EXPECT_EQ(machine.CurrentLine, 0);
    EXPECT_EQ(machine.Pad1State | machine.Pad2State | machine.Pad1Bit | machine.Pad2Bit, 0);
    EXPECT_EQ(machine.PpuControl | machine.PpuMask | machine.SpriteAddress, 0);
    EXPECT_EQ(machine.VramAddress, 0);
    EXPECT_FALSE(machine.ScrollToggle);
    EXPECT_EQ(machine.BusRead(0x2002), 0);
    EXPECT_EQ(machine.BusRead(0x2007), 0xFF);  // the first data read is a dummy
    EXPECT_EQ(machine.ScrollX, 8);
    EXPECT_EQ(machine.PendingScrollY, 16);
    EXPECT_TRUE(machine.ScrollChanged);
    EXPECT_EQ(machine.BandStart, 77);
    EXPECT_EQ(machine.BusRead(0x0123), 0x42);
    EXPECT_EQ(machine.VideoRam[0x3F00], 0x21);
    EXPECT_EQ(machine.BusRead(0x4015), 0x0F);
}

TEST_F(ProgramTest, DemoRunsManyFramesWithInterruptsAndDrawsItsPicture) {
    AssembleDemo();
    std::vector<int> presentedX;
    host.onPresent = [&] { presentedX.push_back(machine.SpriteRam[3]); };
    constexpr int kFrames = 30;
    RunFrames(kFrames);

    // The last pump stopped the run instead of taking its interrupt.
    EXPECT_EQ(machine.WorkRam[0x10], kFrames - 1);
    EXPECT_EQ(machine.CurrentLine, 240);
    EXPECT_EQ(host.pumps, kFrames);
    // Frames 1, 4, ..., 28 are drawn; each shows the sprite where the last interrupt put it.
    std::vector<int> expectedX;
    for (int frame = 1; frame <= kFrames; frame += 3) expectedX.push_back(frame - 1);
    EXPECT_EQ(presentedX, expectedX);

    const int spriteX = expectedX.back();
    for (int row = 0; row < 239; ++row) {
        for (int x = 0; x < 256; ++x) {
            uint8_t expected = kBackdrop;
            if (row >= kStripeTop && row < kStripeTop + 8) expected = kStripe;
            if (row >= kSpriteY && row < kSpriteY + 8 && x >= spriteX && x < spriteX + 8) {
                expected = kSprite;
            }
            ASSERT_EQ(machine.FramePicture[row][x], expected) << "row " << row << " x " << x;
        }
    }
    EXPECT_EQ(machine.FramePicture[239][0], 0);  // no band ever reaches row 239
}

TEST_F(ProgramTest, ResumingAfterAPauseCarriesOnWithoutAReset) {
    AssembleDemo();
    RunFrames(5);
    EXPECT_EQ(machine.WorkRam[0x10], 4);
    host.onPump = [this] {
        if (host.pumps == 8) machine.Running = false;
    };
    machine.Running = true;
    CpuRun(machine.Cpu, machine);
    // The paused frame's interrupt was dropped; frames 6 and 7 took theirs, 8 paused again.
    EXPECT_EQ(machine.WorkRam[0x10], 6);
}

TEST_F(ProgramTest, ResetFromThePumpOfADrawnFrameKeepsThePreviousPicture) {
    FillDecodableBackground();
    machine.PpuMask = 0x08;
    for (int i = 0; i < 64; ++i) machine.SpriteRam[4 * i] = 0xF8;
    SetVectors(0xC000, 0xC000);
    Asm(rom, 0xC000).Label("idle").Jmp("idle");
    machine.ResetMachine();
    machine.Running = true;
    for (int i = 0; i < 240; ++i) machine.LineTick();  // a drawn frame, up to its line 240
    ASSERT_EQ(host.presents, 1);
    EXPECT_EQ(machine.BandStart, 239);

    // The reset happens inside the next pump; the program then leaves the picture unit alone.
    host.onPump = [this] {
        machine.ResetMachine();
        machine.PpuMask = 0x08;
        ++machine.RunGeneration;
    };
    machine.CurrentLine = 239;
    EXPECT_EQ(machine.LineTick(), leNone);
    std::vector<uint8_t> before(&machine.FramePicture[0][0],
                                &machine.FramePicture[0][0] + 256 * 240);
    std::fill(machine.VideoRam + 0x2000, machine.VideoRam + 0x3000, 0);  // a new picture
    for (int i = 0; i < 238; ++i) machine.LineTick();                    // no line 0 in this frame
    EXPECT_EQ(machine.CurrentLine, 238);
    EXPECT_EQ(host.presents, 2);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), &machine.FramePicture[0][0]));
}

// Where in the frame each sound-register write lands, as the synthesiser is told.
struct CycleSink : SoundSink {
    std::vector<uint32_t> cycles;
    void RegisterWrite(Machine& m, uint16_t /*address*/, uint8_t /*value*/) override {
        cycles.push_back(m.SoundFrameCycle());
    }
};

TEST_F(ProgramTest, SoundWritesLandAtTheirOwnCycleOnBothRunLoops) {
    Asm a(rom, 0xC000);
    const uint16_t reset = a.Here();
    a.Store(0x4000, 0x3F);                    // LDA # (2) + STA (4): cycle 6 of line 0
    a.Op(0xEA).Op(0xEA).Op(0xEA);             // 6 cycles
    a.Abs(0x8D, 0x4002);                      // cycle 16
    for (int i = 0; i < 70; ++i) a.Op(0xEA);  // into the next line
    a.Abs(0x8D, 0x4003);
    a.Label("idle").Jmp("idle");
    SetVectors(0x0000, reset);

    std::vector<uint32_t> byLoop[2];
    for (int plain = 0; plain < 2; ++plain) {
        CycleSink sink;
        machine.Sound = &sink;
        host.onPump = [this] { machine.Running = false; };
        machine.ResetMachine();
        machine.Running = true;
        if (plain == 1) {
            PlainBus bus{machine};
            CpuRun(machine.Cpu, bus);
        } else {
            CpuRun(machine.Cpu, machine);
        }
        byLoop[plain] = sink.cycles;
        machine.Sound = nullptr;
    }
    // Line 0 starts four lines after the frame's end at line 240.
    const uint32_t line0 = 4 * kCyclesPerLine;
    ASSERT_EQ(byLoop[0].size(), 3u);
    EXPECT_EQ(byLoop[0][0], line0 + 6);
    EXPECT_EQ(byLoop[0][1], line0 + 16);
    EXPECT_GT(byLoop[0][2], line0 + kCyclesPerLine);
    EXPECT_EQ(byLoop[1], byLoop[0]);
}

}  // namespace
