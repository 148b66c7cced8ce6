// The console's output filters (high-pass 90 Hz, high-pass 440 Hz, low-pass 14 kHz) at the
// output rate, for an input that holds its level between steps, four samples at a time.
//
// As first-order filters per sample (y = a (y + x - x') for a high-pass, y = k y + x for the
// low-pass, its input factor being in the mixer tables) the three are one filter
// H(z) = a1 a2 (1 - 1/z)^2 / ((1 - a1/z) (1 - a2/z) (1 - k/z)). A step d of the input is an
// impulse d of its difference, and a1 a2 (1 - 1/z) / (...) splits into three first-order parts
// with the poles a1, a2 and k: the modes. A step adds a fixed share of itself to each mode, and
// between steps a mode only decays by its pole each sample; the output is the modes' sum.
//
// The frame's samples are filled in chunks of four from its start. Each mode is kept as its
// part of the four samples of the chunk being filled, so a chunk is two adds and the next one
// three multiplies. A step inside the chunk adds to each part its share for every lane, also
// the lanes before the step (continued backwards in time, so that the parts stay exponentials
// and decay right into the next chunks); `early` holds that excess, which the chunk's own
// output leaves out.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace chip_sound {

// The filters between runs, in output units; the chunk being filled is the one holding the
// frame's next sample.
struct FilterState {
    float parts[3][4] = {};  // each mode's part of the chunk's four samples
    float early[4] = {};     // the steps' excess in the chunk's lanes before them
    float input = 0;         // the input level the filters saw last
};

// Four floats at once through GCC's vector extensions (plain SSE on x86-64, no -march flag).
using Float4 = float __attribute__((vector_size(16)));
using Int4 = int32_t __attribute__((vector_size(16)));

struct FilterTables {
    Float4 onset[4][3];    // [j][mode]: a unit step at lane j, in every lane: share * p^(lane - j)
    Float4 early[4];       // [j]: the sum over the modes of onset[j] in the lanes before j
    Float4 decay4[3];      // [mode]: p^4 in every lane
    Float4 decayBy[4][3];  // [r][mode]: p^r in every lane
};
extern const FilterTables kFilterTables;
// The low-pass's input factor: the mixer tables carry it, so the filters need no multiply for it.
double FilterInputFactor();

class OutputFilter {
public:
    // The state of `state`, writing into the frame `samples` from sample `at` on.
    OutputFilter(const FilterState& state, int16_t* samples, uint32_t at) : samples_(samples) {
        std::memcpy(&part0_, state.parts[0], sizeof part0_);
        std::memcpy(&part1_, state.parts[1], sizeof part1_);
        std::memcpy(&part2_, state.parts[2], sizeof part2_);
        std::memcpy(&early_, state.early, sizeof early_);
        input_ = state.input;
        chunk_ = at & ~3u;
    }
    void Save(FilterState& state) const {
        const Float4 parts[3] = {FlushTiny(part0_), FlushTiny(part1_), FlushTiny(part2_)};
        std::memcpy(state.parts, parts, sizeof parts);
        std::memcpy(state.early, &early_, sizeof early_);
        state.input = input_;
    }

    // The input moves to `input` from sample `at` on (`at` not before any earlier step).
    [[gnu::always_inline]] void StepTo(float input, uint32_t at) {
        WriteTo(at);
        const float step = input - input_;
        input_ = input;
        const Float4* onset = kFilterTables.onset[at & 3];
        part0_ += step * onset[0];
        part1_ += step * onset[1];
        part2_ += step * onset[2];
        early_ += step * kFilterTables.early[at & 3];
    }

    // The input at each sample of the chunk that starts at `at`, then the chunk written.
    [[gnu::always_inline]] void StepChunk(const float (&inputs)[4], uint32_t at) {
        WriteTo(at);
        Float4 early = early_;
        for (int lane = 0; lane < 4; ++lane) {
            const float step = inputs[lane] - input_;
            input_ = inputs[lane];
            const Float4* onset = kFilterTables.onset[lane];
            part0_ += step * onset[0];
            part1_ += step * onset[1];
            part2_ += step * onset[2];
            early += step * kFilterTables.early[lane];
        }
        WriteChunk(part0_ + part1_ + part2_ - early);
        early_ = Float4{};
    }

    // Writes every chunk that ends at or before sample `at`.
    [[gnu::always_inline]] void WriteTo(uint32_t at) {
        const uint32_t end = at & ~3u;
        if (end - chunk_ > 4 * kFlushChunks) return WriteLong(end);
        WriteChunks(end);
    }

    // The frame ends at sample `at`: writes the chunk being filled (up to three samples past
    // `at`) and moves the parts to sample `at`, the next frame's first.
    void EndFrameAt(uint32_t at) {
        WriteTo(at);
        const uint32_t rest = at & 3;
        if (rest != 0) {
            const Float4 parts[3] = {part0_, part1_, part2_};
            WriteChunks(at);
            early_ = Float4{};
            part0_ = parts[0] * kFilterTables.decayBy[rest][0];
            part1_ = parts[1] * kFilterTables.decayBy[rest][1];
            part2_ = parts[2] * kFilterTables.decayBy[rest][2];
        }
        chunk_ = 0;
    }

private:
    // Parts below 1e-6, far below one output step, become 0 after every kFlushChunks chunks
    // of a long stretch and at every save (every run): a filter left to decay never reaches the
    // slow subnormal range (a part above 1e-6 stays clear of it for 64 samples, and a step
    // with a change in it sets the parts far above) and settles at exactly 0.
    static constexpr uint32_t kFlushChunks = 16;
    static Float4 FlushTiny(Float4 part) {
        const Int4 bits = std::bit_cast<Int4>(part);
        const Float4 size = std::bit_cast<Float4>(bits & 0x7FFFFFFF);
        const Float4 tiny = {1e-6f, 1e-6f, 1e-6f, 1e-6f};
        return std::bit_cast<Float4>(bits & (size >= tiny));
    }
    // The chunk's samples toward zero, saturated to 16 bits (the output stays far inside 32
    // bits).
    [[gnu::always_inline]] void WriteChunk(Float4 out) {
#if defined(__SSE2__)
        const __m128i words = _mm_cvttps_epi32(out);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(samples_ + chunk_),
                         _mm_packs_epi32(words, words));
#else
        for (int lane = 0; lane < 4; ++lane) {
            samples_[chunk_ + lane] =
                static_cast<int16_t>(std::clamp(out[lane], -32768.0f, 32767.0f));
        }
#endif
        part0_ *= kFilterTables.decay4[0];
        part1_ *= kFilterTables.decay4[1];
        part2_ *= kFilterTables.decay4[2];
        chunk_ += 4;
    }
    // The chunks from the one being filled (the steps' excess left out) up to `end`.
    [[gnu::always_inline]] void WriteChunks(uint32_t end) {
        if (chunk_ >= end) return;
        WriteChunk(part0_ + part1_ + part2_ - early_);
        early_ = Float4{};
        while (chunk_ < end) WriteChunk(part0_ + part1_ + part2_);
    }
    // A long stretch without a step, in batches with the parts flushed after each; once they
    // are all 0 the rest is zeros.
    void WriteLong(uint32_t end) {
        while (chunk_ < end) {
            const uint32_t stop = std::min(end, chunk_ + 4 * kFlushChunks);
            WriteChunks(stop);
            part0_ = FlushTiny(part0_);
            part1_ = FlushTiny(part1_);
            part2_ = FlushTiny(part2_);
            const Int4 any = std::bit_cast<Int4>(part0_) | std::bit_cast<Int4>(part1_) |
                             std::bit_cast<Int4>(part2_);
            if ((any[0] | any[1] | any[2] | any[3]) == 0) {
                std::fill(samples_ + chunk_, samples_ + end, int16_t{0});
                chunk_ = end;
            }
        }
    }

    Float4 part0_, part1_, part2_, early_;
    float input_;
    int16_t* samples_;
    uint32_t chunk_;  // the first sample of the chunk being filled
};

}  // namespace chip_sound
