#include "song/SongFile.h"

#include <cmath>

#include "platform/ProfileFile.h"

namespace lyrabell {

int16_t SoundingNote(int16_t value, int16_t transpose) {
    // C++ remainder truncates toward zero, so it keeps the sign of the dividend.
    return static_cast<int16_t>(Add16(value, transpose) % 100);
}

int32_t RoundHalfEven(double value) {
    // The default floating-point environment rounds to nearest, ties to even.
    return static_cast<int32_t>(std::nearbyint(value));
}

int16_t NoteLength(int16_t value) {
    double v = value;
    return static_cast<int16_t>(RoundHalfEven((v - (value % 100) + 100.0) / 100.0));
}

int16_t SongFile::StepValue(int16_t step, std::string_view key) {
    const StepNumeral section(step);
    return m_profiles.ReadInt16(m_state.SongFile, section.View(), key, kMissing);
}

int16_t SongFile::Volume(int16_t step) {
    const StepNumeral key(step);
    return m_profiles.ReadInt16(m_state.SongFile, "Volume", key.View(), kMissing);
}

std::string SongFile::Line(int16_t line) {
    const StepNumeral key(line);
    return m_profiles.ReadText(m_state.SongFile, "Words", key.View(), "", kLineCapacity);
}

std::string SongFile::Title() {
    return m_profiles.ReadText(m_state.SongFile, "0", "Title", "Untitled", kTitleCapacity);
}

std::string SongFile::KeyName() {
    return m_profiles.ReadText(m_state.SongFile, "0", "Key", "C", kKeyCapacity);
}

}  // namespace lyrabell
