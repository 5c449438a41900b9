/*
 * Puts one mutex around the starts and stops of the audio device, which come from the program,
 * from a synthesizer port being opened and from the speaker's first tone. All three starts end in
 * the same Open, which does nothing when the device already plays.
 */
#include "platform/SoundEngine.h"

#include "platform/KernelSpeaker.h"
#include "platform/MidiSystem.h"
#include "platform/SoundFont.h"

namespace lyrabell {

SoundEngine::SoundEngine(const TickClock* ticks)
    : m_mixer(ticks),
      m_speaker(OpenSpeaker(m_mixer.LiveInput(), [this] { StartForSpeaker(); })) {}

SoundEngine::~SoundEngine() {
    // The speaker goes first: its callback locks m_mutex and uses m_output, and m_mutex is
    // declared after m_speaker, so it would otherwise be destroyed before it.
    m_speaker.reset();
    Stop();
}

int32_t SoundEngine::Start(std::string& error) {
    std::lock_guard lock(m_mutex);
    return m_output.Open(error);
}

void SoundEngine::Stop() {
    std::lock_guard lock(m_mutex);
    m_output.Close();
}

int32_t SoundEngine::AcquireSynth(std::string& error) {
    std::lock_guard lock(m_mutex);
    if (!m_mixer.HasSynth()) {
        SoundFontLookup found = FindSoundFont();
        if (found.path.empty()) {
            error = found.error;
            return midi_result::NoDriver;
        }
        if (!m_mixer.LoadSoundFont(found.path, error)) return midi_result::NoDriver;
    }
    return m_output.Open(error);
}

void SoundEngine::StartForSpeaker() {
    std::lock_guard lock(m_mutex);
    if (m_output.Playing() || m_output.DeviceLost()) return;
    auto now = std::chrono::steady_clock::now();
    // After a try at 0 s, a call at 1.5 s returns here and one at 2.1 s tries again. The flag lets
    // the first call through whatever the clock reads.
    if (m_speakerStartTried && now - m_lastSpeakerStart < std::chrono::seconds(2)) return;
    m_speakerStartTried = true;
    m_lastSpeakerStart = now;
    std::string error;
    m_output.Open(error);
}

}  // namespace lyrabell
