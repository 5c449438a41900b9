/*
 * Measures pitch and level over a block of samples, read one after another as a single channel.
 * Pitch comes either from a search for the strongest frequency, which evaluates one transform bin
 * per candidate, or from counting sign changes. The functions keep no state between calls.
 */
#include "platform/AudioAnalysis.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lyrabell {

namespace {
// Goertzel recurrence: two running values replace a full transform, and hz need not fall on a
// whole bin. The result is a squared magnitude, not normalised for length, so it only compares
// frequencies over the same samples.
double BinPower(const std::vector<double>& windowed, double hz, int sampleRate) {
    const double w = 2.0 * std::numbers::pi * hz / sampleRate;
    const double coeff = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    for (double x : windowed) {
        const double s0 = x + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - coeff * s1 * s2;
}
}  // namespace

double StrongestFrequency(const float* samples, size_t count, int sampleRate, double minHz,
                          double maxHz) {
    if (count < 2 || sampleRate <= 0) return 0.0;
    std::vector<double> windowed(count);
    for (size_t i = 0; i < count; ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(count - 1));
        windowed[i] = samples[i] * hann;
    }
    // Steps of a quarter of the window's main lobe, so no peak falls between two of them.
    const double seconds = double(count) / sampleRate;
    // One second of sound gives steps of 0.5 Hz; a tenth of a second would give 5 Hz and is capped
    // at 1 Hz.
    const double step = std::min(1.0, 0.5 / seconds);
    // Starting below zero lets the first candidate win even in silence, which therefore yields
    // minHz.
    double best = minHz, bestPower = -1.0;
    for (double hz = minHz; hz <= maxHz; hz += step) {
        const double p = BinPower(windowed, hz, sampleRate);
        if (p > bestPower) {
            bestPower = p;
            best = hz;
        }
    }
    const double centre = best;
    for (double hz = centre - step; hz <= centre + step; hz += 0.05) {
        const double p = BinPower(windowed, hz, sampleRate);
        if (p > bestPower) {
            bestPower = p;
            best = hz;
        }
    }
    return best;
}

double Rms(const float* samples, size_t count) {
    if (count == 0) return 0.0;
    double sum = 0.0;
    for (size_t i = 0; i < count; ++i) sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(count));
}

double ZeroCrossingFrequency(const float* samples, size_t count, int sampleRate) {
    size_t changes = 0;
    for (size_t i = 1; i < count; ++i)
        if ((samples[i - 1] < 0.0f) != (samples[i] < 0.0f)) ++changes;
    // A full cycle changes sign twice, so 880 changes in one second give 440 Hz.
    return count ? double(changes) / 2.0 / (double(count) / sampleRate) : 0.0;
}

}  // namespace lyrabell
