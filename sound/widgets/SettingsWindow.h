#pragma once
// The sound-settings window: every control at its place in twips (15 per pixel), the menu
// bar built from the menus model, and each user action forwarded to the logic. It decides
// nothing itself and mirrors what the logic reports through SettingsView.

#include <QMainWindow>
#include <array>
#include <map>
#include <string>

#include "sound/SettingsDispatch.h"
#include "sound/SettingsView.h"

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QScrollBar;

namespace lyrabell {

class SettingsWindow : public QMainWindow, public SettingsView {
    Q_OBJECT
public:
    explicit SettingsWindow(SettingsHandlers handlers, QWidget* parent = nullptr);
    ~SettingsWindow() override;

    // The MIDI label of the main window: shown modeless, the focus on Close; at the first
    // showing centred over the window it belongs to.
    void ShowFromMidiLabel();

    // SettingsView
    void ShowBarPosition(SettingsBar bar, int16_t position) override;
    void ShowListSelection(int16_t index) override;
    void SetListEnabled(bool enabled) override;
    void ShowTestKey(int key, bool pressed, float heightTwips) override;
    void MenuItemChanged(const MenuItemState& item, MenuChange change) override;
    void FocusCloseButton() override;
    void HideWindow() override;

    // For tests and the screenshot: controls by their names ("List1", "vol", "Key(3)",
    // "Close", ...) and menu actions by item name.
    QWidget* Control(const std::string& name) const;
    QAction* MenuAction(const std::string& name) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls(QWidget* client);
    void BuildMenus();
    void Register(QWidget* widget, const std::string& name);

    SettingsHandlers m_handlers;
    QListWidget* m_list = nullptr;
    std::array<QScrollBar*, kSettingsBarCount> m_bars{};
    std::array<QLabel*, kTestKeyCount> m_keys{};
    QPushButton* m_close = nullptr;
    bool m_placed = false;
    std::map<std::string, QWidget*> m_controls;
    std::map<std::string, QAction*> m_actions;  // entries, and menus by their menuAction
    std::map<std::string, QMenu*> m_menus;
};

}  // namespace lyrabell
