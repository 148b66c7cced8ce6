// Every row of the board table starts its board: an image from an NES 2.0 header with the row's
// mapper and submapper and, for a row that serves any submapper, from an iNES 1.0 header too,
// with character ROM and with character RAM. The image starts in the model the row asks for
// (whatever the setting, when the board needs the console model) and runs a few frames of a
// program that only walks through its banks.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cartridge/board_table.h"
#include "cartridge/cartridge.h"
#include "cartridge/cartridge_start.h"
#include "machine/machine.h"
#include "machine/machine_run.h"
#include "tests/cartridge/cartridge_fixture.h"

namespace {

constexpr int kPrg16k = 16;  // 256 KB: more than a bank register's low bits reach
constexpr int kChr8k = 16;   // 128 KB
constexpr int kFrames = 3;

class FrameCounter : public Host {
public:
    Machine* machine = nullptr;
    int frames = 0;
    void PumpMessages() override {
        if (++frames >= kFrames) machine->Running = false;
    }
};

enum class Header { Nes20, Ines };

// Program ROM of NOPs in every bank, each 8 KB ending in vectors to $8000, so that whatever bank
// a board shows at power-on the processor runs into its NOPs; numbered character ROM.
std::vector<uint8_t> BoardImage(const BoardKind& row, Header header, bool chrRam) {
    const int mapper = row.Mapper;
    const int chrCount = chrRam ? 0 : kChr8k;
    std::vector<uint8_t> image(16, 0);
    image[0] = 'N', image[1] = 'E', image[2] = 'S', image[3] = 0x1A;
    image[4] = kPrg16k;
    image[5] = static_cast<uint8_t>(chrCount);
    image[6] = static_cast<uint8_t>((mapper & 0x0F) << 4 | 0x02);  // battery
    image[7] = static_cast<uint8_t>(mapper & 0xF0);
    if (header == Header::Nes20) {
        image[7] |= 0x08;
        const int submapper = row.Submapper == kAnySubmapper ? 0 : row.Submapper;
        image[8] = static_cast<uint8_t>(submapper << 4 | mapper >> 8);
        image[10] = 0x70;                                  // 8 KB of battery-backed RAM
        image[11] = static_cast<uint8_t>(chrRam ? 7 : 0);  // 8 KB of character RAM
    }
    std::vector<uint8_t> prg(static_cast<size_t>(kPrg16k) * 0x4000, 0xEA);
    for (size_t bank = 0; bank < prg.size(); bank += 0x2000) {
        for (size_t v = 0x1FFA; v < 0x2000; v += 2) prg[bank + v] = 0x00, prg[bank + v + 1] = 0x80;
    }
    image.insert(image.end(), prg.begin(), prg.end());
    const std::vector<uint8_t> chr = NumberedRom(static_cast<size_t>(chrCount) * 0x2000, 0x400);
    image.insert(image.end(), chr.begin(), chr.end() - 1);
    return image;
}

struct Started {
    bool booted = false;
    bool console = false;
    int frames = 0;
};

Started Start(const std::filesystem::path& path) {
    FrameCounter host;
    auto machine = std::make_unique<Machine>(host);
    host.machine = machine.get();
    machine->ModelKind = MachineModelKind::Bands;
    Started started;
    started.booted = BootCartridge(*machine, path);
    if (!started.booted) return started;
    started.console = machine->Model != nullptr;
    machine->Running = true;
    RunMachine(*machine);
    started.frames = host.frames;
    DischargeCartridge(*machine);
    return started;
}

TEST(BoardTable, EveryRowStartsItsBoardInTheModelItNeeds) {
    CurrentScratchFolder folder;
    int images = 0;
    for (const BoardKind& row : AllBoards()) {
        std::vector<Header> headers = {Header::Nes20};
        if (row.Submapper == kAnySubmapper && row.Mapper < 256) headers.push_back(Header::Ines);
        for (Header header : headers) {
            for (bool chrRam : {false, true}) {
                const std::string name = "board_" + std::to_string(row.Mapper) + "_" +
                                         std::to_string(row.Submapper) +
                                         (header == Header::Nes20 ? "_nes20" : "_ines") +
                                         (chrRam ? "_chr_ram" : "") + ".nes";
                WriteBytes(name, BoardImage(row, header, chrRam));
                const Started started = Start(name);
                SCOPED_TRACE(name);
                ASSERT_TRUE(started.booted);
                // The image's own size decides for some numbers; a board that needs the console
                // model always runs there.
                if (row.ConsoleOnly) {
                    EXPECT_TRUE(started.console);
                }
                EXPECT_EQ(started.frames, kFrames);
                ++images;
            }
        }
    }
    EXPECT_GT(images, 100);
}

}  // namespace
