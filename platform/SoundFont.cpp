/*
 * Picks the SoundFont file by trying to open candidates, and builds the message shown to the user
 * when none opens. Contents are not examined here; that is left to whoever loads the path.
 */
#include "platform/SoundFont.h"

#include <cstdio>
#include <cstdlib>

namespace lyrabell {

namespace {
bool Readable(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}
}  // namespace

SoundFontSearch SoundFontSearch::Standard() {
    SoundFontSearch s;
    if (const char* env = std::getenv("LYRABELL_SOUNDFONT")) s.overridePath = env;
    s.folders = {"/usr/share/sounds/sf2", "/usr/share/soundfonts"};
    // Without a HOME value the folder would become /.local/share/sounds/sf2 at the root, so it is
    // left out.
    if (const char* home = std::getenv("HOME"); home && *home)
        s.folders.push_back(std::string(home) + "/.local/share/sounds/sf2");
    s.names = {"FluidR3_GM.sf2", "TimGM6mb.sf2", "default-GM.sf2", "default.sf2"};
    return s;
}

SoundFontLookup FindSoundFont(const SoundFontSearch& search) {
    SoundFontLookup result;
    // A variable set to an empty string counts as unset and leads to the search.
    if (!search.overridePath.empty()) {
        if (Readable(search.overridePath))
            result.path = search.overridePath;
        else
            result.error = "The SoundFont named by LYRABELL_SOUNDFONT cannot be read: " +
                           search.overridePath;
        return result;
    }
    // Names form the outer loop, so preference beats folder order: FluidR3_GM.sf2 in the last
    // folder wins over TimGM6mb.sf2 in the first.
    for (const auto& name : search.names)
        for (const auto& folder : search.folders) {
            std::string candidate = folder + "/" + name;
            if (Readable(candidate)) {
                result.path = candidate;
                return result;
            }
        }
    std::string names;
    for (const auto& name : search.names) names += (names.empty() ? "" : ", ") + name;
    result.error = "No General MIDI SoundFont found (looked for " + names + ") in:";
    for (const auto& folder : search.folders) result.error += "\n  " + folder;
    result.error +=
        "\nInstall a GM SoundFont (for example the timgm6mb-soundfont package) or name one "
        "with LYRABELL_SOUNDFONT.";
    return result;
}

}  // namespace lyrabell
