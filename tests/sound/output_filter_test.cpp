// The output filters in chunks of four against the same three filters run one sample at a time
// (in double): steps in every lane of a chunk, gaps longer than a flush batch, a state saved and
// reloaded between steps as the runs do, and frames ending inside a chunk.
#include "sound/output_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "sound/chip_synth.h"

namespace {

using chip_sound::FilterState;
using chip_sound::kMaxFrameSamples;
using chip_sound::OutputFilter;

// The filters as first-order sections per sample, the reference.
class DirectFilter {
public:
    double Next(double input) {
        highPass1_ = a1_ * (highPass1_ + input - lastInput_);
        lastInput_ = input;
        highPass2_ = a2_ * (highPass2_ + highPass1_ - lastHighPass1_);
        lastHighPass1_ = highPass1_;
        lowPass_ = keep_ * lowPass_ + highPass2_;
        return lowPass_;
    }

private:
    static double HighPass(double cutoff) {
        const double rc = 1 / (2 * M_PI * cutoff), dt = 1.0 / 48000;
        return rc / (rc + dt);
    }
    double a1_ = HighPass(90), a2_ = HighPass(440), keep_ = 1 - chip_sound::FilterInputFactor();
    double highPass1_ = 0, highPass2_ = 0, lowPass_ = 0, lastInput_ = 0, lastHighPass1_ = 0;
};

struct Step {
    uint32_t at;
    float level;
};

struct Case {
    const char* name;
    std::vector<uint32_t> frameLengths;
    std::vector<std::vector<Step>> steps;  // per frame, in order
    bool reloadEachStep;                   // save and reload the state before every step
};

TEST(OutputFilterTest, ChunksMatchTheFiltersRunOneSampleAtATime) {
    const Case cases[] = {
        {.name = "a step in every lane of a chunk",
         .frameLengths = {800},
         .steps = {{{0, 12000}, {1, -4000}, {2, 9000}, {3, 0}, {4, 16000}, {9, 300}}},
         .reloadEachStep = false},
        {.name = "gaps past a flush batch, and silence",
         .frameLengths = {800, 800, 800, 800},
         .steps = {{{5, 15000}, {300, -15000}, {301, 0}}, {}, {}, {}},
         .reloadEachStep = false},
        {.name = "frames ending inside a chunk",
         .frameLengths = {799, 801, 798, 800},
         .steps = {{{10, 8000}, {797, -8000}, {798, 4000}},
                   {{0, 2000}, {1, -2000}, {799, 16000}, {800, 0}},
                   {{3, 7000}},
                   {{6, 0}}},
         .reloadEachStep = false},
        {.name = "state saved and reloaded between steps",
         .frameLengths = {799, 800},
         .steps = {{{1, 10000}, {2, 11000}, {6, -3000}, {7, 5000}, {70, 0}, {71, 14000}},
                   {{2, -6000}, {3, 6000}, {500, 0}}},
         .reloadEachStep = true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilterState state;
        DirectFilter reference;
        float level = 0;
        for (size_t frame = 0; frame < c.frameLengths.size(); ++frame) {
            const uint32_t length = c.frameLengths[frame];
            std::vector<int16_t> samples(kMaxFrameSamples + 3);
            OutputFilter filter(state, samples.data(), 0);
            std::vector<double> expected;
            size_t next = 0;
            const std::vector<Step>& steps = c.steps[frame];
            for (uint32_t at = 0; at < length; ++at) {
                if (next < steps.size() && steps[next].at == at) {
                    level = steps[next].level;
                    if (c.reloadEachStep) {
                        filter.WriteTo(at);
                        filter.Save(state);
                        filter = OutputFilter(state, samples.data(), at);
                    }
                    filter.StepTo(level, at);
                    ++next;
                }
                expected.push_back(reference.Next(level));
            }
            filter.EndFrameAt(length);
            filter.Save(state);
            for (uint32_t at = 0; at < length; ++at) {
                ASSERT_NEAR(samples[at], std::trunc(expected[at]), 1)
                    << "frame " << frame << " sample " << at;
            }
        }
    }
}

// Once a held input has decayed away, the parts are exactly 0 and so is every sample.
TEST(OutputFilterTest, HeldInputSettlesToExactZero) {
    FilterState state;
    std::vector<int16_t> samples(kMaxFrameSamples + 3);
    {
        OutputFilter filter(state, samples.data(), 0);
        filter.StepTo(16000, 3);
        filter.EndFrameAt(799);
        filter.Save(state);
    }
    for (int frame = 0; frame < 8; ++frame) {
        OutputFilter filter(state, samples.data(), 0);
        filter.EndFrameAt(800);
        filter.Save(state);
    }
    for (const auto& part : state.parts) {
        for (float lane : part) EXPECT_EQ(lane, 0.0f);
    }
    for (uint32_t at = 0; at < 800; ++at) ASSERT_EQ(samples[at], 0) << "sample " << at;
}

}  // namespace
