#include <unistd.h>

#include <algorithm>

#include "cartridge/cartridge.h"
#include "tests/cartridge/cartridge_fixture.h"

namespace {

constexpr uint8_t kBattery = 0x02;

// Loads and prepares an image written to the current folder under `name`.
void Start(TestMachine& t, const std::string& name, std::vector<uint8_t> image) {
    WriteBytes(name, image);
    ASSERT_TRUE(LoadCartridge(t.machine, name));
    t.host.logs.clear();
    ASSERT_TRUE(PrepareCartridge(t.machine));
}

bool AllZero(const uint8_t* data, size_t size) {
    return std::all_of(data, data + size, [](uint8_t b) { return b == 0; });
}

}  // namespace

TEST(Battery, FileNames) {
    EXPECT_EQ(BatteryFileName("game.nes"), "game.sav");
    EXPECT_EQ(BatteryFileName("my.game.nes"), "my.sav");
    EXPECT_EQ(BatteryFileName("game"), "sav");
    EXPECT_EQ(BatteryFileName(".nes"), ".sav");
}

TEST(Battery, RoundTripThroughTheCurrentFolder) {
    CurrentScratchFolder folder;
    TestMachine t;
    Start(t, "game.nes", MakeImage(2, 1, kBattery));
    EXPECT_EQ(t.host.logs, std::vector<std::string>{"A backed memory has been found."});
    EXPECT_EQ(t.machine.CpuPages[3], t.machine.SaveRam);
    EXPECT_EQ(t.machine.CpuPages[0], t.machine.WorkRam);
    for (int i = 0; i < 8192; ++i)
        t.machine.BusWrite(static_cast<uint16_t>(0x6000 + i), static_cast<uint8_t>(i * 3));

    t.host.logs.clear();
    DischargeCartridge(t.machine);
    EXPECT_EQ(t.host.logs, (std::vector<std::string>{"Saving backed memory file \"game.sav\".",
                                                     "Cartridge discharged."}));
    const std::vector<uint8_t> saved = ReadBytes("game.sav");
    ASSERT_EQ(saved.size(), 8192u);
    EXPECT_EQ(saved[100], static_cast<uint8_t>(300));
    // Nothing but the battery file is left behind in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 2);

    Start(t, "game.nes", MakeImage(2, 1, kBattery));
    EXPECT_EQ(t.host.logs, (std::vector<std::string>{"A backed memory has been found.",
                                                     "Loading backed memory file \"game.sav\"."}));
    EXPECT_TRUE(std::equal(saved.begin(), saved.end(), t.machine.SaveRam));
    EXPECT_EQ(t.machine.BusRead(0x6064), static_cast<uint8_t>(300));
}

TEST(Battery, ShortAndLongFiles) {
    CurrentScratchFolder folder;
    {
        TestMachine t;
        WriteBytes("sav", std::vector<uint8_t>(100, 0x77));
        Start(t, "game", MakeImage(1, 1, kBattery));
        EXPECT_TRUE(std::all_of(t.machine.SaveRam, t.machine.SaveRam + 100,
                                [](uint8_t b) { return b == 0x77; }));
        EXPECT_TRUE(AllZero(t.machine.SaveRam + 100, 8192 - 100));
    }
    {
        TestMachine t;
        std::vector<uint8_t> longFile(9000);
        for (size_t i = 0; i < longFile.size(); ++i) longFile[i] = static_cast<uint8_t>(i / 100);
        WriteBytes("game.sav", longFile);
        Start(t, "game.nes", MakeImage(1, 1, kBattery));
        EXPECT_TRUE(std::equal(longFile.begin(), longFile.begin() + 8192, t.machine.SaveRam));
        DischargeCartridge(t.machine);
        const auto saved = ReadBytes("game.sav");
        EXPECT_EQ(saved.size(), 8192u);
        EXPECT_TRUE(std::equal(saved.begin(), saved.end(), longFile.begin()));
    }
}

TEST(Battery, CartridgeWithoutBatteryTouchesNoFile) {
    CurrentScratchFolder folder;
    WriteBytes("game.sav", std::vector<uint8_t>(8192, 0x55));
    TestMachine t;
    Start(t, "game.nes", MakeImage(1, 1));
    EXPECT_TRUE(t.host.logs.empty());
    EXPECT_TRUE(AllZero(t.machine.SaveRam, sizeof t.machine.SaveRam));
    EXPECT_EQ(t.machine.CpuPages[3], nullptr);
    t.machine.BusWrite(0x6000, 9);  // still RAM while the cartridge runs
    EXPECT_EQ(t.machine.BusRead(0x6000), 9);
    t.host.logs.clear();
    DischargeCartridge(t.machine);
    EXPECT_EQ(t.host.logs, std::vector<std::string>{"Cartridge discharged."});
    EXPECT_EQ(ReadBytes("game.sav"), std::vector<uint8_t>(8192, 0x55));
}

TEST(Battery, DischargeClearsEverything) {
    CurrentScratchFolder folder;
    TestMachine t;
    Start(t, "game.nes", MakeImage(2, 1, 0x43));
    t.machine.MidiOut = std::make_unique<MidiHandle>(7);
    t.machine.MidiOpen = true;
    std::fill(std::begin(t.machine.VideoRam), std::end(t.machine.VideoRam), 1);
    std::fill(std::begin(t.machine.SpriteRam), std::end(t.machine.SpriteRam), 2);
    std::fill(std::begin(t.machine.SaveRam), std::end(t.machine.SaveRam), 3);
    std::fill(std::begin(t.machine.WorkRam), std::end(t.machine.WorkRam), 4);
    t.machine.IoRegs[0x15] = 0x0F;

    DischargeCartridge(t.machine);
    EXPECT_TRUE(AllZero(t.machine.VideoRam, sizeof t.machine.VideoRam));
    EXPECT_TRUE(AllZero(t.machine.SpriteRam, sizeof t.machine.SpriteRam));
    EXPECT_TRUE(AllZero(t.machine.SaveRam, sizeof t.machine.SaveRam));
    EXPECT_TRUE(AllZero(t.machine.WorkRam, sizeof t.machine.WorkRam));
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(t.machine.CpuPages[i], nullptr);
        EXPECT_EQ(t.machine.PpuPages[i], nullptr);
    }
    EXPECT_TRUE(t.machine.PrgRom.empty());
    EXPECT_TRUE(t.machine.ChrRom.empty());
    EXPECT_EQ(t.machine.RomFileName, "");
    EXPECT_EQ(t.host.midi.ClosedHandles(), std::vector<MidiHandle>{7});
    EXPECT_EQ(t.machine.MidiOut, nullptr);
    EXPECT_FALSE(t.machine.MidiOpen);
    EXPECT_EQ(t.host.restores, 1);
    // The header, the decoded fields and the sound registers stay.
    EXPECT_EQ(t.machine.Header[6], 0x43);
    EXPECT_EQ(t.machine.MapperNumber, 4);
    EXPECT_EQ(t.machine.IoRegs[0x15], 0x0F);
}

TEST(Battery, FailedSaveKeepsTheOldFileAndTheCartridge) {
    CurrentScratchFolder folder;
    TestMachine t;
    Start(t, "game.nes", MakeImage(1, 1, kBattery));
    t.machine.BusWrite(0x6000, 0x42);
    // The battery file's name is taken by a folder: no save can replace it, even as root.
    std::filesystem::create_directory("game.sav");
    std::filesystem::create_directory("game.sav/kept");
    t.host.logs.clear();
    try {
        DischargeCartridge(t.machine);
        ADD_FAILURE() << "no exception";
    } catch (const CartridgeFileError& error) {
        EXPECT_EQ(std::string(error.what()).rfind("Cannot save \"game.sav\": ", 0), 0u)
            << error.what();
    }
    EXPECT_EQ(t.host.logs, std::vector<std::string>{"Saving backed memory file \"game.sav\"."});
    EXPECT_TRUE(std::filesystem::is_directory("game.sav/kept"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 2);  // no temporary
    // The steps after the save did not run.
    EXPECT_EQ(t.machine.SaveRam[0], 0x42);
    EXPECT_FALSE(t.machine.PrgRom.empty());
    EXPECT_NE(t.machine.CpuPages[4], nullptr);
    EXPECT_EQ(t.machine.RomFileName, "game.nes");
    EXPECT_EQ(t.host.restores, 0);
}

TEST(Battery, ReadOnlyFolderKeepsTheOldFile) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the super-user";
    CurrentScratchFolder folder;
    TestMachine t;
    Start(t, "game.nes", MakeImage(1, 1, kBattery));
    WriteBytes("game.sav", std::vector<uint8_t>(8192, 0x11));
    std::filesystem::permissions(
        ".", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec,
        std::filesystem::perm_options::replace);
    t.machine.SaveRam[0] = 0x42;
    EXPECT_THROW(DischargeCartridge(t.machine), CartridgeFileError);
    EXPECT_EQ(ReadBytes("game.sav"), std::vector<uint8_t>(8192, 0x11));
}

TEST(Battery, UnsupportedMapperLeavesNothingBehind) {
    CurrentScratchFolder folder;
    WriteBytes("game.sav", std::vector<uint8_t>(8192, 0x66));
    TestMachine t;
    InstallCartridge(t.machine, 1, 1);
    ASSERT_TRUE(SetupMapper(t.machine, 2));
    const MapperWriteProc before = t.machine.Mapper.MapperWrite;
    DischargeCartridge(t.machine);

    WriteBytes("game.nes", MakeImage(1, 1, 0xC2));  // mapper 12, battery
    ASSERT_TRUE(LoadCartridge(t.machine, "game.nes"));
    t.host.logs.clear();
    EXPECT_FALSE(PrepareCartridge(t.machine));
    // The battery file is read before the mapper is refused.
    EXPECT_EQ(t.host.logs, (std::vector<std::string>{"A backed memory has been found.",
                                                     "Loading backed memory file \"game.sav\"."}));
    EXPECT_EQ(t.machine.Mapper.MapperWrite, before);
    EXPECT_TRUE(t.machine.PrgRom.empty());
    EXPECT_TRUE(t.machine.ChrRom.empty());
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(t.machine.CpuPages[i], nullptr);
        EXPECT_EQ(t.machine.PpuPages[i], nullptr);
    }
    EXPECT_TRUE(AllZero(t.machine.SaveRam, sizeof t.machine.SaveRam));
    EXPECT_EQ(ReadBytes("game.sav"), std::vector<uint8_t>(8192, 0x66));
}

TEST(Battery, MissingBatteryFileAndLoadErrors) {
    CurrentScratchFolder folder;
    {
        TestMachine t;
        Start(t, "game.nes", MakeImage(1, 1, kBattery));
        EXPECT_EQ(t.host.logs, std::vector<std::string>{"A backed memory has been found."});
    }
    {
        std::filesystem::create_directory("game.sav");  // exists but cannot be read
        TestMachine t;
        WriteBytes("game.nes", MakeImage(1, 1, kBattery));
        ASSERT_TRUE(LoadCartridge(t.machine, "game.nes"));
        EXPECT_THROW(PrepareCartridge(t.machine), CartridgeFileError);
    }
}
