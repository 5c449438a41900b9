#pragma once
// The menu bar of the sound-settings window as a model: every menu and entry with its
// caption, visibility, enabled state and check mark. The logic changes entries by name;
// each real change is passed on to the view (an unchanged value is not reported).

#include <map>
#include <string>
#include <vector>

#include "sound/SettingsView.h"

namespace lyrabell {

class SettingsMenus {
public:
    SettingsMenus();

    // All menus and entries, each menu followed by its entries, menus in menu-bar order.
    const std::vector<MenuItemState>& Items() const { return m_items; }
    const MenuItemState& Item(const std::string& name) const;  // throws for an unknown name
    bool Checked(const std::string& name) const { return Item(name).Checked; }
    bool Visible(const std::string& name) const { return Item(name).Visible; }

    void SetChecked(const std::string& name, bool checked);
    void SetVisible(const std::string& name, bool visible);
    void SetEnabled(const std::string& name, bool enabled);
    void SetCaption(const std::string& name, const std::string& caption);

    void SetView(SettingsView* view) { m_view = view; }

    static std::string Indexed(const char* array, int index);  // "device(3)"

private:
    MenuItemState& Find(const std::string& name);
    void Add(const std::string& name, const std::string& caption, const std::string& parent,
             bool visible = true, bool enabled = true);
    void Changed(const MenuItemState& item, MenuChange change);

    std::vector<MenuItemState> m_items;
    std::map<std::string, size_t> m_index;
    SettingsView* m_view = nullptr;
};

}  // namespace lyrabell
