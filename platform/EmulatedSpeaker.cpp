/*
 * Accepted speaker calls become tone events, handed to the mixer input after the optional hook has
 * run.
 */
#include "platform/EmulatedSpeaker.h"

#include <algorithm>

namespace lyrabell {

void EmulatedSpeaker::Post(MixerEvent& event) {
    if (m_beforeUse) m_beforeUse();
    uint64_t seq = 0;
    m_input.Post(event, seq);  // a full queue drops the call; no result is read
}

void EmulatedSpeaker::On(float hz) {
    if (!(hz > 0.0f)) return;
    MixerEvent e;
    e.kind = MixerEventKind::ToneOn;
    e.hz = hz;
    Post(e);
}

void EmulatedSpeaker::Off() {
    MixerEvent e;
    e.kind = MixerEventKind::ToneOff;
    Post(e);
}

void EmulatedSpeaker::Beep(float hz, int32_t ms) {
    if (!(hz > 0.0f)) return;
    MixerEvent e;
    e.kind = MixerEventKind::ToneBeep;
    e.hz = hz;
    // Widened before multiplying so a long beep cannot overflow 32 bits: 250 ms gives 250 * 48000
    // / 1000 = 12000 frames.
    e.durationFrames = int64_t(std::max<int32_t>(ms, 0)) * kSampleRate / 1000;
    Post(e);
}

}  // namespace lyrabell
