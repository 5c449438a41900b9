/*
 * Keeps the settings window's menus as plain data, apart from the widgets that show them. The
 * constructor adds the items in a fixed order, each naming its parent, and m_index maps a name to
 * its position in m_items. The setters find an item by name, store the new value and tell the
 * view, if one is attached, so the state can also be changed with no view present.
 */
#include "sound/SettingsMenus.h"

#include <stdexcept>

namespace lyrabell {

const char* SettingsBarName(SettingsBar bar) {
    switch (bar) {
        case SettingsBar::vol: return "vol";
        case SettingsBar::Modulation: return "Modulation";
        case SettingsBar::Bend: return "Bend";
        case SettingsBar::Reverb: return "Reverb";
        case SettingsBar::Chorus: return "Chorus";
    }
    return "";
}

// Builds names such as "device(3)", the form that ArrayIndex() in the settings dispatch takes
// apart again.
std::string SettingsMenus::Indexed(const char* array, int index) {
    return std::string(array) + "(" + std::to_string(index) + ")";
}

SettingsMenus::SettingsMenus() {
    // Devices: entry 0 is the built-in synthesizer, entries 1..10 the ports; captions are
    // filled by the window's load, which also shows the entries that stand for a device.
    Add("midi_devices", "Devices", "");
    Add(Indexed("device", 0), "", "midi_devices");
    // The upper bound belongs with kDeviceEntryCount, which is 11 counting entry 0. Raising that
    // count alone would make the load ask for an item that doesn't exist, and Find() would throw.
    for (int i = 1; i <= 10; ++i) Add(Indexed("device", i), "", "midi_devices", false, false);

    Add("Speaker", "Speaker", "");
    Add("All", "External Speakers", "Speaker");
    Add("Internal", "Internal PC Speaker", "Speaker");

    // Never shown: every message of the program goes to the first channel.
    Add("ChannelOption", "Channels", "", false);
    // Names count from 0 and captions from 1, so chan(0) reads "1".
    for (int i = 0; i < 16; ++i) Add(Indexed("chan", i), std::to_string(i + 1), "ChannelOption");

    // No entries: choosing the caption itself asks for the test keyboard's first note.
    Add("base", "Test Range", "");

    Add("SysExOption", "Reset MIDI", "");
    // The index in the name is what ResetEntryChosen() receives, so each caption has to stay with
    // its number.
    Add(Indexed("RstSysEx", 0), "General MIDI Reset", "SysExOption");
    Add(Indexed("RstSysEx", 1), "Roland GS Reset", "SysExOption");
    Add(Indexed("RstSysEx", 2), "Yamaha XG Reset", "SysExOption");

    Add("showcontrols", "Settings", "");
    Add("showvol", "Volume Contols", "showcontrols");
    Add("showmidi", "MIDI Settings", "showcontrols");
    Add("showkey", "Set Song Key", "showcontrols");
    Add("showkeymap", "Key Map", "showcontrols");
    Add("showaudio", "Audio Devices", "showcontrols");

    Add("Tempo", "Tempo", "");
    Add("Faster", "Faster", "Tempo");
    Add("Slower", "Slower", "Tempo");

    Add("showhelp", "Help", "");
    Add("showhelp1", "Program", "showhelp");
    Add("showhelp2", "Sound", "showhelp");
    Add("showhelp3", "More Songs", "showhelp");
    Add("showhelp4", "Contact Info", "showhelp");
}

void SettingsMenus::Add(const std::string& name, const std::string& caption,
                        const std::string& parent, bool visible, bool enabled) {
    // Taken before the push, the size is the position the new item will get. Adding a name twice
    // would leave the earlier item in the list but out of reach by name.
    m_index[name] = m_items.size();
    m_items.push_back(MenuItemState{name, caption, parent, visible, enabled, false});
}

MenuItemState& SettingsMenus::Find(const std::string& name) {
    auto it = m_index.find(name);
    // An unknown name throws, so a misspelling shows up at once instead of being ignored.
    if (it == m_index.end()) throw std::out_of_range("no menu item " + name);
    return m_items[it->second];
}

const MenuItemState& SettingsMenus::Item(const std::string& name) const {
    auto it = m_index.find(name);
    if (it == m_index.end()) throw std::out_of_range("no menu item " + name);
    return m_items[it->second];
}

void SettingsMenus::Changed(const MenuItemState& item, MenuChange change) {
    if (m_view) m_view->MenuItemChanged(item, change);
}

void SettingsMenus::SetChecked(const std::string& name, bool checked) {
    MenuItemState& item = Find(name);
    // An unchanged value returns early, so the view hears only of real changes. The value is
    // stored before the call, so the view already reads the new state. The three setters below
    // work the same way.
    if (item.Checked == checked) return;
    item.Checked = checked;
    Changed(item, MenuChange::Checked);
}

void SettingsMenus::SetVisible(const std::string& name, bool visible) {
    MenuItemState& item = Find(name);
    if (item.Visible == visible) return;
    item.Visible = visible;
    Changed(item, MenuChange::Visible);
}

void SettingsMenus::SetEnabled(const std::string& name, bool enabled) {
    MenuItemState& item = Find(name);
    if (item.Enabled == enabled) return;
    item.Enabled = enabled;
    Changed(item, MenuChange::Enabled);
}

void SettingsMenus::SetCaption(const std::string& name, const std::string& caption) {
    MenuItemState& item = Find(name);
    if (item.Caption == caption) return;
    item.Caption = caption;
    Changed(item, MenuChange::Caption);
}

}  // namespace lyrabell
