#pragma once
// Small measurements of rendered sound, for checks of pitch and silence (tests, the
// command-line analyser).

#include <cstddef>
#include <vector>

namespace lyrabell {

// The frequency in [minHz, maxHz] with the most energy in the samples (Hann-windowed
// single-bin transforms, a coarse scan refined to 0.05 Hz).
double StrongestFrequency(const float* samples, size_t count, int sampleRate, double minHz,
                          double maxHz);
// Root mean square level.
double Rms(const float* samples, size_t count);
// Frequency from sign changes: (changes / 2) per second over the samples.
double ZeroCrossingFrequency(const float* samples, size_t count, int sampleRate);

}  // namespace lyrabell
