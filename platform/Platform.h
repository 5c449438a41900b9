#pragma once
// Small platform answers shared by every room. Each is evaluated anew at every call.

#include <cstdint>
#include <string>

namespace lyrabell {

// 1: the speaker family (this program always has a speaker: the kernel's, or the emulated
// tone in the audio stream). LYRABELL_PLATFORM=2 or 3 makes it answer otherwise.
int16_t WindowsPlatform();

// From the screen width in twips, compared exactly: 9600 -> 1, 12000 -> 1.25,
// 15360 -> 1.6, 19200 -> 2, anything else -> 1.
float ScreenScaleFactor(float screenWidthTwips);

// 15 twips per logical pixel.
constexpr int kTwipsPerPixel = 15;

// True when the file can be opened for reading.
bool FileExists(const std::string& path);

// The folder of songs, Intro, default, ReadMe.txt and KeyMap.ini: LYRABELL_HOME when set;
// otherwise the executable's folder when it holds the shipped data; otherwise the per-user
// data folder, seeded from the installed data at first start.
std::string ProgramFolder();

}  // namespace lyrabell
