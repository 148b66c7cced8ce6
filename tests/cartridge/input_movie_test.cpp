// The movie file's text: every device's input and the ports' set-up survive writing and
// reading, a version-1 file still reads (two joypads), and each malformed line is refused with
// its line number and what is wrong.
#include <gtest/gtest.h>

#include <string>

#include "cartridge/input_movie.h"

namespace {

const std::string kHeader = "zorbel-movie 2\ncartridge 0123456789ABCDEF\nmodel console\n";
const std::string kPlainPorts = "ports port1=pad port2=pad four-players=none\n";

TEST(InputMovieText, EveryDeviceAndThePortsRoundTrip) {
    InputMovie movie;
    movie.Cartridge = 0x0123456789ABCDEF;
    movie.Model = MachineModelKind::Console;
    movie.Devices = {.Ports = {PortDevice::Zapper, PortDevice::Arkanoid},
                     .Adapter = FourPlayerAdapter::Famicom};
    movie.StartState = {1, 2, 3, 4};
    MovieFrame all;
    all.Input = {.Pads = {0x01, 0x82, 0x0C, 0xF0},
                 .ZapperX = 255,
                 .ZapperY = 0,
                 .ZapperTrigger = true,
                 .ArkanoidPosition = 0,
                 .ArkanoidFire = true};
    all.Reset = true;
    MovieFrame offScreenTrigger;
    offScreenTrigger.Input.ZapperTrigger = true;
    offScreenTrigger.Input.ArkanoidPosition = 129;
    movie.Frames = {all, MovieFrame{}, offScreenTrigger};

    const std::string text = MovieText(movie);
    EXPECT_EQ(text, kHeader +
                        "ports port1=zapper port2=arkanoid four-players=famicom\n"
                        "start state AQIDBA==\nframes 3\n"
                        "pad1=A pad2=B+Right pad3=Select+Start pad4=Up+Down+Left+Right "
                        "zapper=255x0+Trigger arkanoid=0+Fire reset\n"
                        "-\n"
                        "zapper=off+Trigger arkanoid=129\n");
    const InputMovie read = ParseMovie(text);
    EXPECT_EQ(read.Devices, movie.Devices);
    EXPECT_EQ(read.StartState, movie.StartState);
    EXPECT_EQ(read.Frames, movie.Frames);
}

TEST(InputMovieText, AVersion1FileReadsAsTwoJoypads) {
    const InputMovie movie = ParseMovie(
        "zorbel-movie 1\ncartridge 0123456789ABCDEF\nmodel bands\nstart power-on\nframes 2\n"
        "pad1=Start pad2=A reset\n-\n");
    EXPECT_TRUE(movie.Devices.Plain());
    ASSERT_EQ(movie.Frames.size(), 2u);
    EXPECT_EQ(movie.Frames[0].Input.Pads[0], 0x08);
    EXPECT_EQ(movie.Frames[0].Input.Pads[1], 0x01);
    EXPECT_TRUE(movie.Frames[0].Reset);
    EXPECT_EQ(movie.Frames[1], MovieFrame{});
}

TEST(InputMovieText, MalformedLinesAreRefusedWithTheReason) {
    const std::string start = kHeader + kPlainPorts + "start power-on\nframes 1\n";
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {start + "pad5=A\n", "Movie line 7: unknown field \"pad5=A\""},
        {start + "zapper\n", "Movie line 7: unknown field \"zapper\""},
        {start + "zapper=256x10\n",
         "Movie line 7: the Zapper's aim is not XxY within 255x239 or off"},
        {start + "zapper=10x240\n",
         "Movie line 7: the Zapper's aim is not XxY within 255x239 or off"},
        {start + "zapper=10x10+Fire\n", "Movie line 7: expected \"Trigger\" after '+'"},
        {start + "arkanoid=256\n", "Movie line 7: the Arkanoid knob is not a position 0-255"},
        {start + "arkanoid=5+Trigger\n", "Movie line 7: expected \"Fire\" after '+'"},
        {kHeader + "start power-on\n", "Movie line 4: expected \"ports\""},
        {kHeader + "ports port1=mouse port2=pad four-players=none\n",
         "Movie line 4: unknown device \"mouse\""},
        {kHeader + "ports port1=pad port2=pad four-players=three\n",
         "Movie line 4: unknown four-player adapter \"three\""},
        {kHeader + "ports port1=pad port2=pad\n", "Movie line 4: the ports line is incomplete"},
        {kHeader + "ports port2=pad port1=pad four-players=none\n",
         "Movie line 4: expected \"port1=\" in the ports"},
        {kHeader + "ports port1=pad port2=pad four-players=none x\n",
         "Movie line 4: more than the two ports and the four-player adapter"},
        {"zorbel-movie 1\ncartridge 0123456789ABCDEF\nmodel bands\nstart power-on\nframes 1\n"
         "zapper=1x1\n",
         "Movie line 6: unknown field \"zapper=1x1\""},
        {"zorbel-movie 3\n", "Movie format version 3 is not supported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            ParseMovie(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const MovieError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
}

}  // namespace
