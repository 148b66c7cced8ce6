// The console's colours, decoded from the composite signal the picture unit generates.
//
// The picture unit makes no RGB: for each colour it outputs a square wave at the colour
// subcarrier frequency between two voltages, and the TV decodes brightness from the wave's
// average and hue from its phase against the colour burst. This file builds one subcarrier cycle
// of that wave per colour and decodes it as an ideal TV would.
//
// Where the figures come from: the voltages are those measured on a console and published on the
// NESdev wiki ("NTSC video", brightness levels, in volts above the sync tip); the twelve phases,
// the burst phase and the emphasis attenuation are from the same page and from "PPU palettes".
#include "console_ppu/ntsc_palette.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Colour index bits: hue in bits 0-3, luma in bits 4-5.
constexpr unsigned kColourIndexMask = 0x3F;
constexpr unsigned kHueMask = 0x0F;
constexpr unsigned kLumaShift = 4;
constexpr unsigned kLumaMask = 0x03;
constexpr unsigned kEmphasisShift = 6;

// Hues: 0 stays at the high level (grey), 1-12 are the twelve phases of the square wave, 13 stays
// at the low level, 14-15 output the black level whatever the luma.
constexpr unsigned kGreyHue = 0;
constexpr unsigned kLastPhaseHue = 12;
constexpr unsigned kLowOnlyHue = 13;

// Signal levels in volts above the sync tip. The wave of luma L alternates between these two.
constexpr std::array<double, 4> kLowLevel = {0.350, 0.518, 0.962, 1.550};   // $0D $1D $2D $3D
constexpr std::array<double, 4> kHighLevel = {1.090, 1.500, 1.960, 1.960};  // $00 $10 $20 $30
constexpr double kBlackLevel = 0.518;  // the blanking level, and what $xE/$xF output
constexpr double kWhiteLevel = 1.960;  // $20 and $30: the brightest the console outputs
// The colour burst's square wave alternates between these two, lower than any picture's colour.
constexpr double kBurstLowLevel = 0.218;
constexpr double kBurstHighLevel = 0.931;

// While an emphasis bit is set, the signal drops to this fraction of its height above sync during
// the half cycle in which that channel's square wave is high.
constexpr double kEmphasisAttenuation = 0.746;

// The colour generator steps twelve times per subcarrier cycle, one step per 30 degrees.
constexpr int kPhaseSteps = 12;

// Each emphasis channel uses the square wave of the hue opposite its colour, so attenuating it
// takes that opposite hue out of the picture: red ($x6) uses phase 12, green ($xA) phase 4,
// blue ($x2) phase 8. Index: emphasis bit 0-2.
constexpr std::array<unsigned, 3> kEmphasisPhase = {12, 4, 8};

// The colour burst uses the wave of phase 8. A TV takes the burst as 180 degrees on its colour
// circle; the I axis lies at 123 degrees and the Q axis at 33 degrees, so I is demodulated 57
// degrees and Q 147 degrees away from the burst's phase.
constexpr unsigned kBurstPhase = 8;
constexpr double kIAxisFromBurstDegrees = 180.0 - 123.0;
constexpr double kQAxisFromBurstDegrees = 180.0 - 33.0;

// A TV sets its colour gain so that the burst's subcarrier comes out at the standard burst
// amplitude: 40 IRE from peak to peak, where 100 IRE is the span from black to white. The
// console's burst is a square wave of about 49 IRE whose subcarrier is larger still, so the TV
// turns every colour's saturation down by the same factor (about 0.63). Amplitude here is half
// of peak to peak, on the black-to-white scale.
constexpr double kStandardBurstAmplitude = 20.0 / 100.0;

// YIQ to RGB, the FCC matrix of the NTSC colour standard.
constexpr double kRedFromI = 0.956, kRedFromQ = 0.621;
constexpr double kGreenFromI = -0.272, kGreenFromQ = -0.647;
constexpr double kBlueFromI = -1.106, kBlueFromQ = 1.703;

// Gamma: the decoded R'G'B' values are gamma-encoded voltages meant for a CRT, which turns them
// into light with a power of about 2.4 (the CRT response that ITU-R BT.1886 writes down). A PC
// screen decodes its values with the sRGB curve instead, which is lighter in the shadows, so the
// values go through the CRT's curve to light and then the sRGB curve back, keeping the darker
// mid-tones the console's picture has on a TV.
constexpr double kCrtGamma = 2.4;
constexpr double kSrgbLinearLimit = 0.0031308;
constexpr double kSrgbLinearSlope = 12.92;
constexpr double kSrgbScale = 1.055;
constexpr double kSrgbOffset = 0.055;
constexpr double kSrgbExponent = 1.0 / 2.4;

// Whether the square wave of phase 1-12 is at its high level in step 0-11. Phase 1 is high in
// steps 0-5, and each next phase starts one step earlier.
bool WaveHigh(unsigned phase, int step) {
    return (step + static_cast<int>(phase) - 1) % kPhaseSteps < kPhaseSteps / 2;
}

// The voltage the picture unit outputs in one step for a colour index and emphasis setting.
double SignalLevel(unsigned colour, unsigned emphasis, int step) {
    const unsigned hue = colour & kHueMask;
    if (hue > kLowOnlyHue) return kBlackLevel;  // $xE/$xF: the black level, never emphasised
    const unsigned luma = (colour >> kLumaShift) & kLumaMask;
    double level = kLowLevel[luma];
    if (hue == kGreyHue || (hue <= kLastPhaseHue && WaveHigh(hue, step))) {
        level = kHighLevel[luma];
    }
    for (unsigned channel = 0; channel < kEmphasisPhase.size(); ++channel) {
        // One attenuator serves all three channels: two bits high at once attenuate once.
        if ((emphasis >> channel & 1u) != 0 && WaveHigh(kEmphasisPhase[channel], step)) {
            return level * kEmphasisAttenuation;
        }
    }
    return level;
}

double StepAngle(int step) {
    return 2.0 * std::numbers::pi * step / kPhaseSteps;
}

double Radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

// The burst's subcarrier as the TV sees it: the phase angle at which it peaks, which the TV's
// colour oscillator locks to, and its amplitude (black to white = 1), which sets the colour gain.
struct Burst {
    double angle, amplitude;
};

Burst MeasureBurst() {
    double cosSum = 0.0, sinSum = 0.0;
    for (int step = 0; step < kPhaseSteps; ++step) {
        const double level = WaveHigh(kBurstPhase, step) ? kBurstHighLevel : kBurstLowLevel;
        const double signal = level / (kWhiteLevel - kBlackLevel);
        cosSum += signal * std::cos(StepAngle(step));
        sinSum += signal * std::sin(StepAngle(step));
    }
    return {std::atan2(sinSum, cosSum), std::hypot(cosSum, sinSum) * 2.0 / kPhaseSteps};
}

struct Yiq {
    double y, i, q;
};

// Decodes one subcarrier cycle: luma is its average, I and Q its subcarrier component projected
// on each axis (multiplied by a cosine at the axis's phase and averaged, twice, to give the
// component's amplitude). Levels are scaled so that black is 0 and white is 1.
Yiq Decode(unsigned colour, unsigned emphasis, const Burst& burst) {
    const double iAngle = burst.angle + Radians(kIAxisFromBurstDegrees);
    const double qAngle = burst.angle + Radians(kQAxisFromBurstDegrees);
    Yiq yiq{0.0, 0.0, 0.0};
    for (int step = 0; step < kPhaseSteps; ++step) {
        const double signal =
            (SignalLevel(colour, emphasis, step) - kBlackLevel) / (kWhiteLevel - kBlackLevel);
        yiq.y += signal;
        yiq.i += signal * std::cos(StepAngle(step) - iAngle);
        yiq.q += signal * std::cos(StepAngle(step) - qAngle);
    }
    yiq.y /= kPhaseSteps;
    const double colourGain = kStandardBurstAmplitude / burst.amplitude;
    yiq.i *= colourGain * 2.0 / kPhaseSteps;
    yiq.q *= colourGain * 2.0 / kPhaseSteps;
    return yiq;
}

// One decoded channel (0-1 as the TV drives it) to an 8-bit sRGB value.
uint32_t ToScreen(double value) {
    const double light = std::pow(std::clamp(value, 0.0, 1.0), kCrtGamma);
    const double encoded = light <= kSrgbLinearLimit
                               ? light * kSrgbLinearSlope
                               : kSrgbScale * std::pow(light, kSrgbExponent) - kSrgbOffset;
    return static_cast<uint32_t>(std::lround(std::clamp(encoded, 0.0, 1.0) * 255.0));
}

NtscColors BuildColors() {
    const Burst burst = MeasureBurst();
    NtscColors colors{};
    for (unsigned entry = 0; entry < colors.size(); ++entry) {
        const Yiq yiq = Decode(entry & kColourIndexMask, entry >> kEmphasisShift, burst);
        const uint32_t red = ToScreen(yiq.y + kRedFromI * yiq.i + kRedFromQ * yiq.q);
        const uint32_t green = ToScreen(yiq.y + kGreenFromI * yiq.i + kGreenFromQ * yiq.q);
        const uint32_t blue = ToScreen(yiq.y + kBlueFromI * yiq.i + kBlueFromQ * yiq.q);
        colors[entry] = red << 16 | green << 8 | blue;
    }
    return colors;
}

}  // namespace

const NtscColors& ConsoleColors() {
    static const NtscColors colors = BuildColors();
    return colors;
}
