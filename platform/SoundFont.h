#pragma once
// Where the built-in synthesizer finds its General MIDI SoundFont.
//
// The setting LYRABELL_SOUNDFONT (environment) names a SoundFont file to use instead of the
// search; a named file that cannot be read is an error, never a silent fallback. Otherwise
// the folders below are searched, preferring the fuller font wherever it lies:
// FluidR3_GM.sf2, then TimGM6mb.sf2, then default-GM.sf2 (the system's chosen GM font, a
// link), then default.sf2.

#include <string>
#include <vector>

namespace lyrabell {

struct SoundFontSearch {
    std::string overridePath;           // the LYRABELL_SOUNDFONT setting; empty = search
    std::vector<std::string> folders;   // searched in this order for each name
    std::vector<std::string> names;     // file names, most preferred first

    // The setting from the environment and the standard folders: /usr/share/sounds/sf2,
    // /usr/share/soundfonts, ~/.local/share/sounds/sf2.
    static SoundFontSearch Standard();
};

struct SoundFontLookup {
    std::string path;   // empty when none was found
    std::string error;  // set when path is empty: what was looked for and where
};

SoundFontLookup FindSoundFont(const SoundFontSearch& search);
inline SoundFontLookup FindSoundFont() { return FindSoundFont(SoundFontSearch::Standard()); }

}  // namespace lyrabell
