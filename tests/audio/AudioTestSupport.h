#pragma once
// Shared helpers of the audio tests: a renderer on the small GM SoundFont, spans of its
// mono output, and messages as byte lists.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/AudioMixer.h"
#include "platform/OfflineRender.h"

namespace lyrabell::testing {

inline const char* kTestSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

inline std::unique_ptr<OfflineRenderer> MakeRenderer() {
    std::string error;
    auto r = OfflineRenderer::Create(kTestSoundFont, error);
    EXPECT_TRUE(r) << error;
    return r;
}

inline size_t FrameAt(double ms) { return size_t(ms * kSampleRate / 1000.0 + 0.5); }

// Mono samples between two times.
inline std::vector<float> Span(const std::vector<float>& mono, double fromMs, double toMs) {
    size_t a = std::min(FrameAt(fromMs), mono.size());
    size_t b = std::min(FrameAt(toMs), mono.size());
    return std::vector<float>(mono.begin() + std::ptrdiff_t(a), mono.begin() + std::ptrdiff_t(b));
}

inline std::vector<uint8_t> NoteOn(int note, int velocity = 100, int channel = 0) {
    return {uint8_t(0x90 + channel), uint8_t(note), uint8_t(velocity)};
}
inline std::vector<uint8_t> NoteOff(int note, int channel = 0) {
    return {uint8_t(0x80 + channel), uint8_t(note), 0};
}

}  // namespace lyrabell::testing
