// The console model end to end in the sanitizer run: our own cartridges, small programs for
// what the public test cartridges leave out (a halting opcode, the joypads' serial port), and a
// few of those cartridges, so every chip and the DMA units run under the sanitizers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cartridge/cartridge.h"
#include "cartridge/cartridge_start.h"
#include "machine/machine.h"
#include "machine/machine_run.h"
#include "machine/memory_dump.h"
#include "sound/synth_sound.h"
#include "test_rom_runner.h"
#include "tests/support/scratch_folder.h"

namespace {

// Stops after a number of frames, records the log, holds joypad 1's buttons.
class FrameHost : public Host {
public:
    Machine* machine = nullptr;
    int framesLeft = 0;
    int frames = 0;
    uint8_t pad = 0;  // input states: up, down, left, right, A, B, Select, Start in bits 0-7
    std::vector<std::string> log;
    SynthSound* synth = nullptr;  // ended at each pump when given; loudest sample kept
    int loudest = 0;
    void AddLog(std::string_view line) override { log.emplace_back(line); }
    void PumpMessages() override {
        if (synth != nullptr) {
            int16_t samples[chip_sound::kMaxFrameSamples];
            const size_t count = synth->EndFrame(samples, std::size(samples));
            for (size_t i = 0; i < count; ++i) loudest = std::max(loudest, std::abs(samples[i]));
        }
        ++frames;
        if (--framesLeft <= 0) machine->Running = false;
    }
    uint8_t PollInput1() override { return pad; }
};

struct ConsoleRun {
    FrameHost host;
    std::unique_ptr<Machine> machine = std::make_unique<Machine>(host);
    ConsoleRun() {
        host.machine = machine.get();
        machine->ModelKind = MachineModelKind::Console;
    }
    void Frames(int count) {
        host.framesLeft = count;
        machine->Running = true;
        RunMachine(*machine);
    }
};

// A mapper-0 image of one 16 KB bank (at $8000 and $C000) with `code` at $C000, `data` at
// $C400, every vector pointing to $C000, and 8 KB of character RAM.
std::vector<uint8_t> ProgramImage(const std::vector<uint8_t>& code,
                                  const std::vector<uint8_t>& data = {}) {
    std::vector<uint8_t> image = {'N', 'E', 'S', 0x1A, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> prg(0x4000, 0xEA);
    std::copy(code.begin(), code.end(), prg.begin());
    std::copy(data.begin(), data.end(), prg.begin() + 0x400);
    for (size_t v = 0x3FFA; v < 0x4000; v += 2) {
        prg[v] = 0x00;
        prg[v + 1] = 0xC0;
    }
    image.insert(image.end(), prg.begin(), prg.end());
    return image;
}

TEST(ConsoleModel, OurCartridgesRunFrameAfterFrame) {
    CurrentScratchFolder folder;  // battery files land here
    for (const auto& entry : std::filesystem::directory_iterator(ZORBEL_ROM_DIR)) {
        if (entry.path().extension() != ".nes") continue;
        SCOPED_TRACE(entry.path().filename().string());
        ConsoleRun run;
        ASSERT_TRUE(BootCartridge(*run.machine, entry.path()));
        run.Frames(60);
        EXPECT_EQ(run.host.frames, 60);
        for (const std::string& line : run.host.log) {
            EXPECT_EQ(line.find("halted"), std::string::npos) << line;
        }
    }
}

// A halting opcode stops the processor for good: the log says so once, and the console goes on
// making frames.
TEST(ConsoleModel, HaltingOpcodeStandsTheProcessorStill) {
    ConsoleRun run;
    const std::vector<uint8_t> image = ProgramImage({0xA9, 0x07, 0x85, 0x10, 0x02});
    ASSERT_TRUE(LoadCartridgeImage(*run.machine, image, "halt.nes"));
    ASSERT_TRUE(StartLoadedCartridge(*run.machine));
    run.Frames(5);
    EXPECT_EQ(run.host.frames, 5);
    EXPECT_EQ(PeekProcessorMemory(*run.machine, 0x0010), 0x07);
    int halts = 0;
    for (const std::string& line : run.host.log) {
        halts += line == "Processor halted by opcode $02 at $C004.";
    }
    EXPECT_EQ(halts, 1);
}

// The joypad's serial port: strobe, then A, B, Select, Start, Up, Down, Left, Right, then 1s;
// the upper bits are what was last on the data bus (the address's high byte, $40).
TEST(ConsoleModel, JoypadShiftsItsButtonsOutAfterTheStrobe) {
    ConsoleRun run;
    const std::vector<uint8_t> image = ProgramImage({
        0xA9, 0x01, 0x8D, 0x16, 0x40,  // LDA #1, STA $4016: strobe on
        0xA9, 0x00, 0x8D, 0x16, 0x40,  // LDA #0, STA $4016: strobe off, the buttons latched
        0xA2, 0x00,                    // LDX #0
        0xAD, 0x16, 0x40,              // loop: LDA $4016
        0x9D, 0x00, 0x03,              // STA $0300,X
        0xE8, 0xE0, 0x0A,              // INX, CPX #10
        0xD0, 0xF5,                    // BNE loop
        0x4C, 0x00, 0xC0,              // JMP $C000
    });
    ASSERT_TRUE(LoadCartridgeImage(*run.machine, image, "pad.nes"));
    ASSERT_TRUE(StartLoadedCartridge(*run.machine));
    run.host.pad = 0x01 | 0x10 | 0x80;  // up, A, Start
    run.Frames(3);                      // sampled at a frame's end, latched by the next strobe
    const uint8_t expected[10] = {0x41, 0x40, 0x40, 0x41, 0x41, 0x40, 0x40, 0x40, 0x41, 0x41};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(PeekProcessorMemory(*run.machine, static_cast<uint16_t>(0x300 + i)), expected[i])
            << "read " << i;
    }
}

// The 2A03 moves a $4016 write to its output pins only at the start of a put cycle: the high
// that DEC's first write puts there for one cycle before its second write brings it low again
// reaches the joypad (which reloads) when it is written in a get cycle, and never does when it
// is written in a put cycle. The two runs differ by one cycle before the DEC, so one has each.
TEST(ConsoleModel, StrobeReachesThePinsAtTheNextPutCycle) {
    std::vector<uint8_t> secondReads;
    for (const bool longer : {false, true}) {
        ConsoleRun run;
        std::vector<uint8_t> code = {0x2C, 0x02, 0x20, 0x10, 0xFB};  // wait for a frame's end
        if (longer) {
            code.insert(code.end(), {0xA5, 0x00});  // LDA $00: 3 cycles
        } else {
            code.push_back(0xEA);  // NOP: 2 cycles
        }
        code.insert(code.end(), {
                                    0xA9, 0x01, 0x8D, 0x16, 0x40,  // strobe on
                                    0xA9, 0x00, 0x8D, 0x16, 0x40,  // strobe off: A, B, ...
                                    0xCE, 0x16, 0x40,  // DEC $4016: reads A ($41), writes $41, $40
                                    0xAD, 0x16, 0x40, 0x8D, 0x00, 0x03,  // $0300: next read
                                    0xAD, 0x16, 0x40, 0x8D, 0x01, 0x03,  // $0301: the one after
                                });
        const uint16_t here = static_cast<uint16_t>(0xC000 + code.size());
        code.insert(code.end(),
                    {0x4C, static_cast<uint8_t>(here), static_cast<uint8_t>(here >> 8)});
        ASSERT_TRUE(LoadCartridgeImage(*run.machine, ProgramImage(code), "strobe.nes"));
        ASSERT_TRUE(StartLoadedCartridge(*run.machine));
        run.host.pad = 0x10 | 0x20;  // A and B
        run.Frames(2);
        // Reloaded: A, B; not: B, Select.
        EXPECT_EQ(PeekProcessorMemory(*run.machine, 0x300), 0x41);
        secondReads.push_back(PeekProcessorMemory(*run.machine, 0x301));
    }
    std::sort(secondReads.begin(), secondReads.end());
    EXPECT_EQ(secondReads, (std::vector<uint8_t>{0x40, 0x41}));
}

// A looping sample played by the sample channel sounds through the chip synthesiser in the
// console model; the band model keeps that channel silent.
TEST(ConsoleModel, SampleChannelIsHeardThroughTheChipSynthesiser) {
    const std::vector<uint8_t> image = ProgramImage(
        {
            0xA9, 0x4F, 0x8D, 0x10, 0x40,  // $4010: loop, fastest rate
            0xA9, 0x10, 0x8D, 0x12, 0x40,  // $4012: the sample at $C400
            0xA9, 0x03, 0x8D, 0x13, 0x40,  // $4013: 49 bytes
            0xA9, 0x10, 0x8D, 0x15, 0x40,  // $4015: start it
            0x4C, 0x14, 0xC0,              // JMP to itself
        },
        std::vector<uint8_t>(64, 0x0F));  // four rises and four falls a byte
    for (const MachineModelKind model : {MachineModelKind::Console, MachineModelKind::Bands}) {
        SCOPED_TRACE(MachineModelName(model));
        ConsoleRun run;
        run.machine->ModelKind = model;
        SynthSound sound;
        run.machine->Sound = &sound;
        run.host.synth = &sound;
        ASSERT_TRUE(LoadCartridgeImage(*run.machine, image, "sample.nes"));
        ASSERT_TRUE(StartLoadedCartridge(*run.machine));
        run.Frames(10);
        if (model == MachineModelKind::Console) {
            EXPECT_GT(run.host.loudest, 500);
        } else {
            EXPECT_EQ(run.host.loudest, 0);
        }
    }
}

// The 2A03's ports are selected by the processor's address. Sprite DMA from page $40 reads
// $4015-$4017 without reaching them: the frame interrupt flag stays up and joypad 1 is not
// clocked.
TEST(ConsoleModel, SpriteDmaFromPage40DoesNotReadThePorts) {
    ConsoleRun run;
    const std::vector<uint8_t> image = ProgramImage({
        0x78,                                // SEI
        0x2C, 0x02, 0x20, 0x10, 0xFB,        // wait for a frame's end
        0x2C, 0x02, 0x20, 0x10, 0xFB,        // and another: the frame interrupt flag is up
        0xA9, 0x01, 0x8D, 0x16, 0x40,        // strobe on
        0xA9, 0x00, 0x8D, 0x16, 0x40,        // strobe off: A first
        0xA9, 0x40, 0x8D, 0x14, 0x40,        // sprite DMA from $4000-$40FF
        0xAD, 0x15, 0x40, 0x8D, 0x00, 0x03,  // $0300: $4015
        0xAD, 0x16, 0x40, 0x8D, 0x01, 0x03,  // $0301: joypad 1's first bit
        0x4C, 0x26, 0xC0,                    // JMP to itself
    });
    ASSERT_TRUE(LoadCartridgeImage(*run.machine, image, "dma40.nes"));
    ASSERT_TRUE(StartLoadedCartridge(*run.machine));
    run.host.pad = 0x10;  // A
    run.Frames(4);
    EXPECT_EQ(PeekProcessorMemory(*run.machine, 0x300) & 0x40, 0x40);
    EXPECT_EQ(PeekProcessorMemory(*run.machine, 0x301), 0x41);
}

// A sample fetch while the processor is halted on a $4017 read selects the port with the
// fetch address's low five bits: a looping sample that covers $C016 clocks joypad 1, which the
// processor never reads, and its A button is gone by the time it is read; a sample of $C000-
// $C010 leaves it alone.
TEST(ConsoleModel, SampleFetchDuringAPortReadReadsThePortOfItsLowBits) {
    std::vector<std::vector<uint8_t>> reads;
    for (const uint8_t length : {uint8_t{1}, uint8_t{2}}) {  // 17 bytes, 33 bytes
        ConsoleRun run;
        std::vector<uint8_t> code = {
            0x78,                            // SEI
            0x2C, 0x02,   0x20, 0x10, 0xFB,  // wait for a frame's end (the input is sampled)
            0xA9, 0x4F,   0x8D, 0x10, 0x40,  // $4010: loop, fastest rate
            0xA9, 0x00,   0x8D, 0x12, 0x40,  // $4012: the sample at $C000
            0xA9, length, 0x8D, 0x13, 0x40,  // $4013
            0xA9, 0x01,   0x8D, 0x16, 0x40,  // strobe on
            0xA9, 0x00,   0x8D, 0x16, 0x40,  // strobe off: A first
            0xA9, 0x10,   0x8D, 0x15, 0x40,  // start the sample
            0xA0, 0x20,                      // LDY #$20
            0xA2, 0x00,                      // LDX #0
        };
        for (int i = 0; i < 8; ++i) code.insert(code.end(), {0xAD, 0x17, 0x40});  // LDA $4017
        code.insert(code.end(), {
                                    0xCA, 0xD0, 0xE5,              // DEX, BNE to the reads
                                    0x88, 0xD0, 0xE0,              // DEY, BNE to LDX
                                    0xA9, 0x00, 0x8D, 0x15, 0x40,  // stop the sample
                                    0xA0, 0x00,                    // LDY #0
                                    0xAD, 0x16, 0x40,              // LDA $4016
                                    0x99, 0x00, 0x03,              // STA $0300,Y
                                    0xC8, 0xC0, 0x08, 0xD0, 0xF5,  // INY, CPY #8, BNE
                                    0x4C, 0x58, 0xC0,              // JMP to itself
                                });
        ASSERT_EQ(code.size(), 0x5Bu);
        ASSERT_TRUE(LoadCartridgeImage(*run.machine, ProgramImage(code), "dmcport.nes"));
        ASSERT_TRUE(StartLoadedCartridge(*run.machine));
        run.host.pad = 0x10;  // A
        run.Frames(16);
        std::vector<uint8_t> bits;
        for (uint16_t i = 0; i < 8; ++i) {
            bits.push_back(PeekProcessorMemory(*run.machine, static_cast<uint16_t>(0x300 + i)));
        }
        reads.push_back(bits);
    }
    EXPECT_EQ(reads[0], (std::vector<uint8_t>{0x41, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40}));
    EXPECT_NE(reads[1][0], 0x41);
}

// A few public test cartridges, one per chip and the DMA, for the sanitizers.
TEST(ConsoleModel, PublicCartridgesPassUnderTheSanitizers) {
    CurrentScratchFolder folder;
    const std::vector<TestRom> roms = ReadTestRomManifest();
    ASSERT_FALSE(roms.empty()) << "no manifest at " << TestRomFolder();
    for (const char* name : {"instr_test-v5/01-basics", "ppu_vbl_nmi/01-vbl_basics",
                             "sprite_hit_tests_2005.10.05/01.basics", "apu_test/1-len_ctr",
                             "cpu_dummy_writes/cpu_dummy_writes_oam"}) {
        const auto rom = std::find_if(roms.begin(), roms.end(),
                                      [&](const TestRom& r) { return r.name == name; });
        ASSERT_NE(rom, roms.end()) << name;
        EXPECT_EQ(RunTestRom(*rom), "") << name;
    }
}

}  // namespace

// A board that needs the console model (Sunsoft-1, its register at $6000) starts in it while the
// setting names the band model, and says so; the setting stays as it was.
TEST(ConsoleModel, BoardThatNeedsTheConsoleStartsInIt) {
    ConsoleRun run;
    run.machine->ModelKind = MachineModelKind::Bands;
    // NES 2.0, mapper 184: 32 KB of program, 16 KB of characters in 4 KB banks numbered 0-3.
    std::vector<uint8_t> image = {'N', 'E', 'S', 0x1A, 2, 2, 0x80, 0xB8, 0, 0, 0, 0, 0, 0, 0, 0};
    // LDA #$31 ; STA $6000 ; JMP *
    std::vector<uint8_t> prg(0x8000, 0xEA);
    const uint8_t code[] = {0xA9, 0x31, 0x8D, 0x00, 0x60, 0x4C, 0x05, 0x80};
    std::copy(std::begin(code), std::end(code), prg.begin());
    for (size_t v = 0x7FFA; v < 0x8000; v += 2) prg[v] = 0x00, prg[v + 1] = 0x80;
    image.insert(image.end(), prg.begin(), prg.end());
    for (int bank = 0; bank < 4; ++bank) image.insert(image.end(), 0x1000, uint8_t(bank));
    ASSERT_TRUE(LoadCartridgeImage(*run.machine, image, "sunsoft1.nes"));
    ASSERT_TRUE(StartLoadedCartridge(*run.machine));
    ASSERT_NE(run.machine->Model, nullptr);
    EXPECT_EQ(run.machine->ModelKind, MachineModelKind::Bands);
    EXPECT_NE(std::find(run.host.log.begin(), run.host.log.end(), kBoardNeedsConsoleModel),
              run.host.log.end());
    run.Frames(2);
    // Bits 0-2 choose $0000's bank, bits 4-6 $1000's (with bit 2 of it always set).
    EXPECT_EQ(run.machine->Model->PeekPicture(0x0000), 1);
    EXPECT_EQ(run.machine->Model->PeekPicture(0x1000), 3);
}
