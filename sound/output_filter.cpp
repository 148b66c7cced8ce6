#include "sound/output_filter.h"

#include <cmath>

#include "sound/chip_synth.h"

namespace chip_sound {
namespace {

// First-order filters at the output rate: y = a * (y + x - x') for the high-passes,
// y = (1 - b) * y + b * x for the low-pass.
double HighPassFactor(double cutoff) {
    const double rc = 1 / (2 * M_PI * cutoff);
    const double dt = 1.0 / kSampleRate;
    return rc / (rc + dt);
}
double LowPassFactor(double cutoff) {
    const double rc = 1 / (2 * M_PI * cutoff);
    const double dt = 1.0 / kSampleRate;
    return dt / (rc + dt);
}

FilterTables BuildFilterTables() {
    const double poles[3] = {HighPassFactor(90), HighPassFactor(440), 1 - LowPassFactor(14000)};
    // Each mode's share of a unit input step: the residue of a1 a2 (1 - w) / (...) at w = 1/p.
    double shares[3];
    for (int mode = 0; mode < 3; ++mode) {
        const double pole = poles[mode];
        shares[mode] = poles[0] * poles[1] * (1 - 1 / pole);
        for (int other = 0; other < 3; ++other) {
            if (other != mode) shares[mode] /= 1 - poles[other] / pole;
        }
    }
    FilterTables tables{};
    for (int j = 0; j < 4; ++j) {
        for (int mode = 0; mode < 3; ++mode) {
            for (int lane = 0; lane < 4; ++lane) {
                tables.onset[j][mode][lane] =
                    static_cast<float>(shares[mode] * std::pow(poles[mode], lane - j));
                tables.decayBy[j][mode][lane] = static_cast<float>(std::pow(poles[mode], j));
            }
        }
        // Summed from the floats the parts get, so that the lanes before the step cancel to
        // within rounding.
        for (int lane = 0; lane < j; ++lane) {
            tables.early[j][lane] =
                tables.onset[j][0][lane] + tables.onset[j][1][lane] + tables.onset[j][2][lane];
        }
    }
    for (int mode = 0; mode < 3; ++mode) {
        for (int lane = 0; lane < 4; ++lane) {
            tables.decay4[mode][lane] = static_cast<float>(std::pow(poles[mode], 4));
        }
    }
    return tables;
}

}  // namespace

const FilterTables kFilterTables = BuildFilterTables();

double FilterInputFactor() {
    return LowPassFactor(14000);
}

}  // namespace chip_sound
