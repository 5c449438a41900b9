#pragma once
// What the sound-settings logic needs of its window. The logic owns every value (bar
// positions, list selection, key looks, menu states) and tells the view when one changes;
// the window only mirrors them and forwards the user's actions. The headless tool and the
// tests implement this with recorders, or run without a view at all.

#include <cstdint>
#include <string>

namespace lyrabell {

// The five controller bars, left to right on the window.
enum class SettingsBar { vol, Modulation, Bend, Reverb, Chorus };
constexpr int kSettingsBarCount = 5;
const char* SettingsBarName(SettingsBar bar);  // "vol", "Modulation", ...

// One menu of the menu bar or one of its entries, named as the window names it:
// "midi_devices", "device(3)", "Speaker", "All", "RstSysEx(1)", "Faster", ...
struct MenuItemState {
    std::string Name;
    std::string Caption;
    std::string Parent;  // empty for a menu of the menu bar
    bool Visible = true;
    bool Enabled = true;
    bool Checked = false;
};

enum class MenuChange { Caption, Visible, Enabled, Checked };

// Test keys: one octave, key i sounds TestKeyBase + i.
constexpr int kTestKeyCount = 12;

class SettingsView {
public:
    virtual ~SettingsView() = default;
    // A new position set by the logic; the window moves the bar without reporting it back
    // as a user change (reporting it is harmless too: an unchanged position sends nothing).
    virtual void ShowBarPosition(SettingsBar bar, int16_t position) = 0;
    virtual void ShowListSelection(int16_t index) = 0;  // -1: nothing selected
    virtual void SetListEnabled(bool enabled) = 0;
    // The pressed look of a test key: a single-line border, and its height in twips.
    virtual void ShowTestKey(int key, bool pressed, float heightTwips) = 0;
    virtual void MenuItemChanged(const MenuItemState& item, MenuChange change) = 0;
    virtual void FocusCloseButton() = 0;
    virtual void HideWindow() = 0;
};

}  // namespace lyrabell
