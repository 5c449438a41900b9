#pragma once
// Routes a chosen menu entry or a pressed button of the settings window, by its name, to
// the handler that owns it.

#include <string>

namespace lyrabell {

class SoundSettings;
class SysExResets;
class OutputSelection;

struct SettingsHandlers {
    SoundSettings& Settings;
    SysExResets& Resets;
    OutputSelection& Output;
};

// Menu entries by name ("device(2)", "All", "RstSysEx(1)", "base", "showvol", ...).
// False for a name that has no handler (a menu title, an unknown name).
bool ChooseSettingsMenu(const SettingsHandlers& handlers, const std::string& name);
// Buttons: "ShowMap", "VolSet", "SetKey", "Reset", "Close".
bool PressSettingsButton(const SettingsHandlers& handlers, const std::string& name);

}  // namespace lyrabell
