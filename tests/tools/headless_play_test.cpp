// Cheat codes, run-ahead and input movies through the real zorbel-headless, in both models:
// codes of both kinds on cheat_test's known bytes, run-ahead's picture N frames on with the
// real run untouched, and movies that play back exactly what was recorded (picture, memory,
// sound), from power-on or from a state, and are refused on another cartridge or model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/cheat_code.h"
#include "tests/robustness/headless_process.h"

namespace {

const fs::path kRoms = ZORBEL_ROM_DIR;
const std::string kModels[] = {"bands", "console"};

class HeadlessPlay : public ::testing::Test {
protected:
    ProcessResult Run(const std::string& args) {
        return RunIn(work_.path(), outputs_.path(), args);
    }
    fs::path At(const std::string& name) const { return work_.path() / name; }
    static std::string Rom(const std::string& name) { return Quote((kRoms / name).string()); }

private:
    ScratchFolder work_;
    ScratchFolder outputs_;
};

// cheat_test copies $E000 (1) and lives ($0310, 3) to $0311 and $0312 every frame.
TEST_F(HeadlessPlay, CheatCodesOfBothKindsChangeTheKnownBytesInBothModels) {
    const std::string genie6 = GameGenieLetters({0xE000, 0x42, {}});
    const std::string genie8 = GameGenieLetters({0xE000, 0x42, 0x01});
    const std::string genie8Miss = GameGenieLetters({0xE000, 0x42, 0x07});
    struct Case {
        std::string codes;
        uint8_t lives, romCopy, livesCopy;
    };
    const Case cases[] = {
        {"", 3, 1, 3},
        {"--cheat " + genie6, 3, 0x42, 3},
        {"--cheat " + genie8, 3, 0x42, 3},
        {"--cheat " + genie8Miss, 3, 1, 3},  // the compare value does not match: no change
        {"--cheat E000:42:01", 3, 0x42, 3},
        {"--cheat E000:42", 3, 0x42, 3},
        {"--cheat 0310:09", 9, 1, 9},
        {"--cheat 310:9 --cheat 310:8:9", 8, 1, 8},  // applied in order: 9, then 8 over the 9
        {"--cheat 0310:09:04", 3, 1, 3},
        {"--cheat 0310:07 --cheat " + genie6, 7, 0x42, 7},
    };
    for (const std::string& model : kModels) {
        for (const Case& c : cases) {
            SCOPED_TRACE(model + " " + c.codes);
            const ProcessResult run = Run("--model " + model + " --frames 10 " + c.codes +
                                          " --dump dump.bin " + Rom("cheat_test.nes"));
            ASSERT_EQ(run.status, 0) << run.err;
            const std::vector<uint8_t> dump = ReadBytes(At("dump.bin"));
            ASSERT_GT(dump.size(), 0xE000u);
            EXPECT_EQ(dump[0x0310], c.lives);
            EXPECT_EQ(dump[0x0311], c.romCopy);
            EXPECT_EQ(dump[0x0312], c.livesCopy);
            EXPECT_EQ(dump[0xE000], c.romCopy) << "the processor's view of $E000";
        }
    }
}

TEST_F(HeadlessPlay, AWrongCheatCodeIsAUsageErrorNamingIt) {
    const ProcessResult run = Run("--cheat GOSSIB " + Rom("cheat_test.nes"));
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("Cheat code \"GOSSIB\": 'B' is not a Game Genie letter"),
              std::string::npos)
        << run.err;
}

// The picture after F frames with run-ahead N is the plain run's after F + N; memory and
// sound are the plain run's after F.
TEST_F(HeadlessPlay, RunAheadShowsThePictureNFramesOnInBothModels) {
    const std::string input = "--input 20:Right,40:,45:A+Right --draw-every-frame ";
    for (const std::string& model : kModels) {
        for (const int n : {1, 4}) {
            SCOPED_TRACE(model + " " + std::to_string(n));
            const std::string common = "--model " + model + " " + input;
            ASSERT_EQ(Run(common + "--frames 60 --run-ahead " + std::to_string(n) +
                          " --snapshot a.bmp --dump a.bin --wav a.wav " + Rom("demo.nes"))
                          .status,
                      0);
            ASSERT_EQ(Run(common + "--frames " + std::to_string(60 + n) + " --snapshot b.bmp " +
                          Rom("demo.nes"))
                          .status,
                      0);
            ASSERT_EQ(
                Run(common + "--frames 60 --dump b.bin --wav b.wav " + Rom("demo.nes")).status, 0);
            EXPECT_EQ(ReadBytes(At("a.bmp")), ReadBytes(At("b.bmp")));
            EXPECT_EQ(ReadBytes(At("a.bin")), ReadBytes(At("b.bin")));
            EXPECT_EQ(ReadBytes(At("a.wav")), ReadBytes(At("b.wav")));
        }
    }
}

// Recorded with joypad scripts and resets; played back with no input of its own.
TEST_F(HeadlessPlay, AMoviePlaysBackExactlyInBothModels) {
    const std::string input =
        "--input 30:Start,34:,60:A+Right,75:Right,90:Reset,120:Left,150:A "
        "--input2 10:B,50:Up+Select ";
    for (const std::string& model : kModels) {
        for (const std::string rom : {"demo.nes", "cheat_test.nes"}) {
            SCOPED_TRACE(model + " " + rom);
            const ProcessResult recorded =
                Run("--model " + model + " --frames 200 " + input +
                    "--record-movie run.movie --dump a.bin --snapshot a.bmp --wav a.wav "
                    "--midi-log " +
                    Rom(rom));
            ASSERT_EQ(recorded.status, 0) << recorded.err;
            const std::string text = ReadText(At("run.movie"));
            EXPECT_EQ(text.rfind("zorbel-movie 2\ncartridge ", 0), 0u) << text.substr(0, 80);
            EXPECT_NE(text.find("\nmodel " + model +
                                "\nports port1=pad port2=pad four-players=none\n"
                                "start power-on\nframes 200\n"),
                      std::string::npos);
            EXPECT_NE(text.find("reset\n"), std::string::npos);
            const ProcessResult played =
                Run("--movie run.movie --dump b.bin --snapshot b.bmp --wav b.wav --midi-log " +
                    Rom(rom));
            ASSERT_EQ(played.status, 0) << played.err;
            EXPECT_EQ(ReadBytes(At("a.bin")), ReadBytes(At("b.bin")));
            EXPECT_EQ(ReadBytes(At("a.bmp")), ReadBytes(At("b.bmp")));
            EXPECT_EQ(ReadBytes(At("a.wav")), ReadBytes(At("b.wav")));
            EXPECT_EQ(played.out, recorded.out) << "the MIDI messages";
        }
    }
}

// input_test keeps every frame's reads of both ports and what the Zapper saw: recorded with
// scripted Zapper, Arkanoid and joypads 3-4 input in every set-up of the ports, a movie plays
// back to the same picture and memory, with run-ahead too (the frames run ahead must not leave
// their input behind), and the ports are set up from the movie.
TEST_F(HeadlessPlay, AMovieOfEveryDevicePlaysBackExactlyInBothModels) {
    const std::string pads34 = "--input 3:A,9:B+Left --input3 2:Start,8:Up+A,14: --input4 5:Right ";
    const std::string zapper = "--zapper 3:136x72,6:136x72+Trigger,9:Trigger,12:72x168,15: ";
    const std::string arkanoid = "--arkanoid 2:0,5:255+Fire,9:17,13:200+Fire ";
    const struct {
        std::string args;
        std::string ports;
        std::string field;  // one the movie must hold
    } cases[] = {
        {"--four-players " + pads34, "port1=pad port2=pad four-players=fourscore", "pad3=A+Up"},
        {"--famicom-four-players " + pads34, "port1=pad port2=pad four-players=famicom",
         "pad4=Right"},
        {"--port2 zapper " + zapper, "port1=pad port2=zapper four-players=none",
         "zapper=136x72+Trigger"},
        {"--port1 zapper " + zapper, "port1=zapper port2=pad four-players=none",
         "zapper=off+Trigger"},
        {"--port2 arkanoid " + arkanoid, "port1=pad port2=arkanoid four-players=none",
         "arkanoid=255+Fire"},
        {"--port1 zapper --port2 arkanoid --famicom-four-players " + zapper + arkanoid + pads34,
         "port1=zapper port2=arkanoid four-players=famicom", "arkanoid=200+Fire"},
    };
    for (const std::string& model : kModels) {
        for (const auto& c : cases) {
            SCOPED_TRACE(model + " " + c.args);
            const std::string rom = Rom("input_test.nes");
            const ProcessResult recorded =
                Run("--model " + model + " --frames 20 --draw-every-frame " + c.args +
                    "--record-movie run.movie --dump a.bin --snapshot a.bmp " + rom);
            ASSERT_EQ(recorded.status, 0) << recorded.err;
            const std::string text = ReadText(At("run.movie"));
            EXPECT_NE(text.find("\nports " + c.ports + "\n"), std::string::npos) << text;
            EXPECT_NE(text.find(c.field), std::string::npos) << text;
            for (const std::string ahead : {"", "--run-ahead 2 "}) {
                const ProcessResult played = Run("--movie run.movie --draw-every-frame " + ahead +
                                                 "--dump b.bin --snapshot b.bmp " + rom);
                ASSERT_EQ(played.status, 0) << played.err;
                EXPECT_TRUE(ReadBytes(At("a.bin")) == ReadBytes(At("b.bin"))) << ahead;
                if (ahead.empty()) {
                    EXPECT_EQ(ReadBytes(At("a.bmp")), ReadBytes(At("b.bmp")));
                }
            }
        }
    }
}

// A movie plays only with the ports set up as recorded; the refusal names what differs.
TEST_F(HeadlessPlay, AMovieIsRefusedWithOtherDevicesPlugged) {
    const std::string rom = Rom("input_test.nes");
    ASSERT_EQ(Run("--frames 5 --port2 zapper --four-players --record-movie m.movie " + rom).status,
              0);
    const ProcessResult other = Run("--movie m.movie --port2 arkanoid " + rom);
    EXPECT_EQ(other.status, 1);
    EXPECT_EQ(other.err,
              "Movie was recorded with a Zapper in port 2 (it holds an Arkanoid controller); an "
              "NES Four Score for players 3 and 4 (no adapter is set up): set the controllers up "
              "as recorded to play it\n");
    EXPECT_EQ(Run("--movie m.movie --port2 zapper --four-players " + rom).status, 0);
}

// A movie of version 1 (joypads 1 and 2, no ports line) still plays.
TEST_F(HeadlessPlay, AMovieOfVersion1StillPlays) {
    const std::string rom = Rom("input_test.nes");
    ASSERT_EQ(Run("--frames 12 --input 2:A,6:Start+Right --input2 4:B --record-movie m.movie "
                  "--dump a.bin " +
                  rom)
                  .status,
              0);
    std::string text = ReadText(At("m.movie"));
    text.replace(text.find("zorbel-movie 2"), 14, "zorbel-movie 1");
    const size_t ports = text.find("ports ");
    text.erase(ports, text.find('\n', ports) + 1 - ports);
    WriteBytes(At("v1.movie"), {text.begin(), text.end()});
    const ProcessResult played = Run("--movie v1.movie --dump b.bin " + rom);
    ASSERT_EQ(played.status, 0) << played.err;
    EXPECT_TRUE(ReadBytes(At("a.bin")) == ReadBytes(At("b.bin")));
    // Version 1 knows joypads 1 and 2 only.
    text.replace(text.find("pad2=B"), 6, "pad3=B");
    WriteBytes(At("v1bad.movie"), {text.begin(), text.end()});
    EXPECT_NE(Run("--movie v1bad.movie " + rom).err.find("unknown field \"pad3=B\""),
              std::string::npos);
}

TEST_F(HeadlessPlay, AMovieRecordedFromAStatePlaysBackFromIt) {
    for (const std::string& model : kModels) {
        SCOPED_TRACE(model);
        const std::string rom = Rom("demo.nes");
        ASSERT_EQ(
            Run("--model " + model + " --frames 40 --input 30:Start --save-state s.state " + rom)
                .status,
            0);
        ASSERT_EQ(Run("--load-state s.state --frames 80 --input 10:Right,50:A --record-movie "
                      "m.movie --dump a.bin --snapshot a.bmp " +
                      rom)
                      .status,
                  0);
        EXPECT_NE(ReadText(At("m.movie")).find("\nstart state "), std::string::npos);
        const ProcessResult played = Run("--movie m.movie --dump b.bin --snapshot b.bmp " + rom);
        ASSERT_EQ(played.status, 0) << played.err;
        EXPECT_EQ(ReadBytes(At("a.bin")), ReadBytes(At("b.bin")));
        EXPECT_EQ(ReadBytes(At("a.bmp")), ReadBytes(At("b.bmp")));
    }
}

TEST_F(HeadlessPlay, AMovieOfAnotherCartridgeOrModelIsRefused) {
    ASSERT_EQ(Run("--frames 20 --record-movie m.movie " + Rom("cheat_test.nes")).status, 0);
    const ProcessResult otherCartridge = Run("--movie m.movie " + Rom("nrom_test.nes"));
    EXPECT_EQ(otherCartridge.status, 1);
    EXPECT_EQ(otherCartridge.err.rfind("Movie is for another cartridge (", 0), 0u)
        << otherCartridge.err;
    const ProcessResult otherModel =
        Run("--movie m.movie --model console " + Rom("cheat_test.nes"));
    EXPECT_EQ(otherModel.status, 1);
    EXPECT_EQ(otherModel.err,
              "Movie was recorded in the band model; the game runs in the console model\n");

    WriteBytes(At("bad.movie"), {'z', 'o', 'r', 'b', 'e', 'l', '-', 'm', 'o', 'v', 'i', 'e', ' ',
                                 '1', '\n', 'x', '\n'});
    const ProcessResult bad = Run("--movie bad.movie " + Rom("cheat_test.nes"));
    EXPECT_NE(bad.status, 0);
    EXPECT_NE(bad.err.find("bad.movie: Movie line 2: expected \"cartridge\""), std::string::npos)
        << bad.err;
}

}  // namespace
