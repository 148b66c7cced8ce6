// The console's colours decoded from the picture unit's signal: blacks, the grey ramp, hue
// directions, what each emphasis bit does, and that the colours stay apart.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "console_ppu/ntsc_palette.h"

namespace {

constexpr unsigned kEmphasisRed = 1, kEmphasisGreen = 2, kEmphasisBlue = 4, kEmphasisAll = 7;

struct Rgb {
    int r, g, b;
};

Rgb Color(unsigned colour, unsigned emphasis = 0) {
    const uint32_t value = ConsoleColors()[emphasis << 6 | colour];
    return {static_cast<int>(value >> 16 & 0xFF), static_cast<int>(value >> 8 & 0xFF),
            static_cast<int>(value & 0xFF)};
}

int Distance(Rgb a, Rgb b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

void ExpectGrey(Rgb c, const char* what) {
    EXPECT_NEAR(c.r, c.g, 2) << what;
    EXPECT_NEAR(c.g, c.b, 2) << what;
}

TEST(ConsoleColors, BlackColumnsAndBelowBlackAreBlack) {
    // $0D is below the black level and $1D at it; $xE/$xF output black under any emphasis.
    for (unsigned colour : {0x0Du, 0x1Du}) {
        EXPECT_EQ(ConsoleColors()[colour], 0u) << std::hex << colour;
    }
    for (unsigned emphasis = 0; emphasis < 8; ++emphasis) {
        for (unsigned colour : {0x0Eu, 0x0Fu, 0x1Eu, 0x1Fu, 0x2Eu, 0x2Fu, 0x3Eu, 0x3Fu}) {
            EXPECT_EQ(ConsoleColors()[emphasis << 6 | colour], 0u)
                << std::hex << colour << " emphasis " << emphasis;
        }
    }
}

TEST(ConsoleColors, GreysRiseInTheOrderOfTheirSignalLevels) {
    // Levels: $1D (black) < $2D < $00 < $10 < $3D < $20 = $30 (white).
    const std::vector<unsigned> ramp = {0x1D, 0x2D, 0x00, 0x10, 0x3D, 0x20};
    for (unsigned colour : ramp) ExpectGrey(Color(colour), "grey");
    for (size_t i = 1; i < ramp.size(); ++i) {
        EXPECT_GT(Color(ramp[i]).g, Color(ramp[i - 1]).g + 4) << std::hex << ramp[i];
    }
    EXPECT_GE(Color(0x20).r, 0xF0);
    for (unsigned emphasis = 0; emphasis < 8; ++emphasis) {
        EXPECT_EQ(ConsoleColors()[emphasis << 6 | 0x20], ConsoleColors()[emphasis << 6 | 0x30]);
    }
}

TEST(ConsoleColors, HuesPointTheWayTheirPhaseSays) {
    // One channel well above the other two, or (for the mixed hues) well below them.
    struct Case {
        unsigned colour;
        int Rgb::*channel;
        bool strongest;
    };
    const Case cases[] = {
        {0x16, &Rgb::r, true},   // red
        {0x1A, &Rgb::g, true},   // green
        {0x12, &Rgb::b, true},   // blue
        {0x28, &Rgb::b, false},  // yellow
        {0x14, &Rgb::g, false},  // magenta
        {0x1C, &Rgb::r, false},  // cyan
    };
    for (const Case& c : cases) {
        const Rgb rgb = Color(c.colour);
        for (int Rgb::*other : {&Rgb::r, &Rgb::g, &Rgb::b}) {
            if (other == c.channel) continue;
            const int margin =
                c.strongest ? rgb.*c.channel - rgb.*other : rgb.*other - rgb.*c.channel;
            EXPECT_GT(margin, 32) << std::hex << c.colour;
        }
    }
}

TEST(ConsoleColors, EachEmphasisBitDimsTheOtherTwoChannels) {
    struct Case {
        unsigned emphasis;
        int Rgb::*kept;
        int Rgb::*dimmed1;
        int Rgb::*dimmed2;
    };
    const Case cases[] = {
        {kEmphasisRed, &Rgb::r, &Rgb::g, &Rgb::b},
        {kEmphasisGreen, &Rgb::g, &Rgb::r, &Rgb::b},
        {kEmphasisBlue, &Rgb::b, &Rgb::r, &Rgb::g},
    };
    for (const Case& c : cases) {
        for (unsigned colour : {0x30u, 0x10u}) {
            const Rgb plain = Color(colour);
            const Rgb tinted = Color(colour, c.emphasis);
            EXPECT_GT(tinted.*c.kept, tinted.*c.dimmed1 + 16) << c.emphasis << " " << colour;
            EXPECT_GT(tinted.*c.kept, tinted.*c.dimmed2 + 16) << c.emphasis << " " << colour;
            EXPECT_LT(tinted.*c.dimmed1, plain.*c.dimmed1 - 16) << c.emphasis << " " << colour;
            EXPECT_LT(tinted.*c.dimmed2, plain.*c.dimmed2 - 16) << c.emphasis << " " << colour;
        }
    }
    // All three bits attenuate every phase: the picture darkens without a tint.
    const Rgb dimmed = Color(0x30, kEmphasisAll);
    ExpectGrey(dimmed, "all emphasis");
    EXPECT_LT(dimmed.g, Color(0x30).g - 48);
}

TEST(ConsoleColors, DistinctColoursStayApart) {
    // The grey ramp and rows $1x-$3x. The darkest row is left out: its greens ($09-$0B) decode to
    // negative red and blue, which clip to near the same colour under any emphasis.
    std::vector<unsigned> colours = {0x00, 0x2D, 0x3D};
    for (unsigned colour = 0x10; colour < 0x40; ++colour) {
        if ((colour & 0x0F) <= 0x0C && colour != 0x30) colours.push_back(colour);
    }
    for (size_t i = 0; i < colours.size(); ++i) {
        for (size_t j = i + 1; j < colours.size(); ++j) {
            EXPECT_GE(Distance(Color(colours[i]), Color(colours[j])), 16)
                << std::hex << colours[i] << " " << colours[j];
        }
    }
    // Every emphasis setting changes each of them.
    for (unsigned emphasis = 1; emphasis < 8; ++emphasis) {
        for (unsigned colour : colours) {
            EXPECT_GE(Distance(Color(colour, emphasis), Color(colour)), 8)
                << std::hex << colour << " emphasis " << emphasis;
        }
    }
}

}  // namespace
