#pragma once
// The sound-settings window's logic in the trace: its load is the program's start-up, and
// its menus, list, bars, test keyboard and buttons become script actions. Every call the
// window, a message box, the input box or a started program would show becomes one event.

#include <optional>
#include <string>
#include <vector>

#include "platform/Dialogs.h"
#include "sound/OutputSelection.h"
#include "sound/SettingsView.h"
#include "sound/SoundSettings.h"
#include "sound/SysExResets.h"
#include "tools/TraceAdapters.h"

namespace lyrabell::cli {

class TraceSession;

// Message boxes: each one shown becomes a "box" event with the answer given. Yes/No boxes
// answer as the --answer option says (No unless told).
class TraceBoxes : public MessageBoxes {
public:
    explicit TraceBoxes(TraceLog& log) : m_log(log) {}
    void Ok(const std::string& text, const std::string& caption) override;
    bool YesNo(const std::string& text, const std::string& caption) override;
    void SetAnswerYes(bool yes) { m_yes = yes; }

private:
    TraceLog& m_log;
    bool m_yes = false;
};

// The text input box answers what the script says (nothing: cancelled).
class TraceInput : public InputBox {
public:
    explicit TraceInput(TraceLog& log) : m_log(log) {}
    std::optional<std::string> Ask(const std::string& prompt, const std::string& title,
                                   const std::string& preset) override;
    void Answer(std::optional<std::string> answer) { m_answer = std::move(answer); }

private:
    TraceLog& m_log;
    std::optional<std::string> m_answer;
};

// Started programs are recorded with the argument list the logic hands over, not started.
class TraceStarter : public ProgramStarter {
public:
    explicit TraceStarter(TraceLog& log) : m_log(log) {}
    bool Start(const std::vector<std::string>& argv) override;

private:
    TraceLog& m_log;
};

// What the logic tells the settings window: bar positions, the list, the test keys' look,
// the menus and the focus.
class TraceSettingsView : public SettingsView {
public:
    explicit TraceSettingsView(TraceLog& log) : m_log(log) {}
    void ShowBarPosition(SettingsBar bar, int16_t position) override;
    void ShowListSelection(int16_t index) override;
    void SetListEnabled(bool enabled) override;
    void ShowTestKey(int key, bool pressed, float heightTwips) override;
    void MenuItemChanged(const MenuItemState& item, MenuChange change) override;
    void FocusCloseButton() override;
    void HideWindow() override;

private:
    TraceLog& m_log;
};

class TraceSettings {
public:
    explicit TraceSettings(TraceSession& session);

    // The settings window's load, at start-up.
    void Load() { m_output.Load(); }

    SoundSettings& Settings() { return m_settings; }
    SysExResets& Resets() { return m_resets; }
    OutputSelection& Output() { return m_output; }
    TraceBoxes& Boxes() { return m_boxes; }
    TraceInput& Input() { return m_input; }

    // The test key the mouse button is held on, -1 for none: one mouse, so one key at a
    // time, and its release goes to it.
    int HeldTestKey() const { return m_heldKey; }
    void SetHeldTestKey(int key) { m_heldKey = key; }

private:
    TraceBoxes m_boxes;
    TraceInput m_input;
    TraceStarter m_starter;
    TraceSettingsView m_view;
    SoundSettings m_settings;
    SysExResets m_resets;
    OutputSelection m_output;
    int m_heldKey = -1;
};

}  // namespace lyrabell::cli
