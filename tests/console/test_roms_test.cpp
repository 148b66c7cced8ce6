// The public test cartridges through the console model: each suite the console model answers
// for, every cartridge a case, its verdict read from memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include <string>
#include <vector>

#include "test_rom_runner.h"
#include "tests/support/scratch_folder.h"

namespace {

// The suites the console model passes in full: every cartridge of the shared folder but
// 6-MMC3_alt, written for the other revision of the MMC3 chip than the boards modelled here.
const char* const kSuites[] = {
    "instr_test-v5",
    "instr_misc",
    "cpu_dummy_reads",
    "cpu_dummy_writes",
    "cpu_exec_space",
    "branch_timing_tests",
    "cpu_reset",
    "ppu_vbl_nmi",
    "vbl_nmi_timing",
    "ppu_read_buffer",
    "ppu_open_bus",
    "oam_read",
    "oam_stress",
    "sprite_hit_tests_2005.10.05",
    "sprite_overflow_tests",
    "blargg_ppu_tests_2005.09.15b",
    // The sound unit's timing and interrupts.
    "apu_test",
    "blargg_apu_2005.07.30",
    "apu_reset",
    "cpu_interrupts_v2",
    "instr_timing",
    "dmc_dma_during_read4",
    "sprdma_and_dmc_dma",
    "mmc3_test_2",
};
const char* const kLeftOut[] = {"mmc3_test_2/6-MMC3_alt"};

std::vector<TestRom> AcceptedRoms() {
    std::vector<TestRom> chosen;
    for (const TestRom& rom : ReadTestRomManifest()) {
        const std::string suite = rom.name.substr(0, rom.name.find('/'));
        bool listed = false;
        for (const char* s : kSuites) listed = listed || suite == s;
        for (const char* s : kLeftOut) listed = listed && rom.name != s;
        if (listed) chosen.push_back(rom);
    }
    return chosen;
}

class TestRoms : public testing::TestWithParam<TestRom> {};

TEST_P(TestRoms, PassInTheConsoleModel) {
    CurrentScratchFolder folder;  // battery files land here
    EXPECT_EQ(RunTestRom(GetParam()), "") << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Shared, TestRoms, testing::ValuesIn(AcceptedRoms()),
                         [](const testing::TestParamInfo<TestRom>& test) {
                             std::string name = test.param.name;
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

// The data must be there: without it the table above would be empty and pass.
TEST(TestRomData, IsPresentWithEverySuite) {
    const std::vector<TestRom> roms = AcceptedRoms();
    ASSERT_FALSE(roms.empty()) << "no manifest at " << TestRomFolder();
    for (const char* suite : kSuites) {
        const bool found = std::any_of(roms.begin(), roms.end(), [&](const TestRom& rom) {
            return rom.name.rfind(std::string(suite) + "/", 0) == 0;
        });
        EXPECT_TRUE(found) << suite;
    }
}

}  // namespace
