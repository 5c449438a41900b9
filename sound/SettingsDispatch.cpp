/*
 * Turns the name of a menu entry or button into one call on the handler behind it, and reports
 * whether the name was known. Indexed names are tried first, then fixed names by exact comparison,
 * so the strings must match those that SettingsMenus adds.
 */
#include "sound/SettingsDispatch.h"

#include <cstdlib>

#include "sound/OutputSelection.h"
#include "sound/SoundSettings.h"
#include "sound/SysExResets.h"

namespace lyrabell {

namespace {
// "device(3)" with array "device" gives 3; anything else -1.
int ArrayIndex(const std::string& name, const std::string& array) {
    // The shortest match is the array name, two brackets and one digit: "device(3)" has 9
    // characters, which is 6 + 3.
    if (name.size() < array.size() + 3 || name.compare(0, array.size(), array) != 0) return -1;
    if (name[array.size()] != '(' || name.back() != ')') return -1;
    // For "device(10)" the length is 10 - 6 - 2 = 2, which leaves "10".
    const std::string digits = name.substr(array.size() + 1, name.size() - array.size() - 2);
    // Two digits at most keep atoi far from overflow, and signs or blanks are refused.
    if (digits.empty() || digits.size() > 2 || digits.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::atoi(digits.c_str());
}
}  // namespace

bool ChooseSettingsMenu(const SettingsHandlers& h, const std::string& name) {
    // A name from another array gives -1, and "device(11)" is past the end; both fall through and
    // finally return false.
    if (int i = ArrayIndex(name, "device"); i >= 0 && i < kDeviceEntryCount) {
        h.Output.DeviceChosen(i);
        return true;
    }
    if (int i = ArrayIndex(name, "RstSysEx"); i >= 0 && i < kResetKindCount) {
        h.Resets.ResetEntryChosen(i);
        return true;
    }
    // Help entries pass on their last digit, so "showhelp3" calls HelpChosen(3), while the title
    // "showhelp" is one character short and returns false.
    if (name == "All") h.Output.ExternalChosen();
    else if (name == "Internal") h.Output.InternalChosen();
    else if (name == "base") h.Settings.AskTestRange();
    else if (name == "showvol") h.Settings.VolSetClicked();
    else if (name == "showmidi") h.Settings.ShowMidiChosen();
    else if (name == "showkey") h.Settings.ShowKeyChosen();
    else if (name == "showkeymap") h.Settings.ShowMapClicked();
    else if (name == "showaudio") h.Settings.ShowAudioChosen();
    else if (name == "Faster") h.Settings.FasterChosen();
    else if (name == "Slower") h.Settings.SlowerChosen();
    else if (name.size() == 9 && name.compare(0, 8, "showhelp") == 0 && name[8] >= '1' && name[8] <= '4')
        h.Settings.HelpChosen(name[8] - '0');
    else return false;  // chan(n) is never shown; menu titles have no handler
    return true;
}

bool PressSettingsButton(const SettingsHandlers& h, const std::string& name) {
    if (name == "ShowMap") h.Settings.ShowMapClicked();
    else if (name == "VolSet") h.Settings.VolSetClicked();
    else if (name == "SetKey") h.Settings.SetKeyClicked();
    else if (name == "Reset") h.Resets.ResetButtonPressed();
    else if (name == "Close") h.Settings.CloseClicked();
    else return false;
    return true;
}

}  // namespace lyrabell
