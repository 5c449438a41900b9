/*
 * Drives the sound-settings logic from a script, with no real window. Small adapters stand in for
 * the message boxes, the input box, the program starter and the view, and write what the logic
 * asks of them to the session's log. The constructor joins these adapters to the settings, reset
 * and output objects. At program start a static object enters script actions, command-line options
 * and state fields in shared registries. An action first checks that the control is reachable,
 * then calls the logic, whose effects come back as log events through the adapters.
 */
#include "tools/TraceSettings.h"

#include <charconv>
#include <functional>
#include <limits>
#include <map>

#include "tools/TraceRunner.h"

namespace lyrabell::cli {

void TraceBoxes::Ok(const std::string& text, const std::string& caption) {
    m_log.Add(m_log.Event("box").Str("text", text).Str("caption", caption).Str("answer", "ok"));
}

bool TraceBoxes::YesNo(const std::string& text, const std::string& caption) {
    m_log.Add(m_log.Event("box").Str("text", text).Str("caption", caption)
                  .Str("answer", m_yes ? "yes" : "no"));
    return m_yes;
}

std::optional<std::string> TraceInput::Ask(const std::string& prompt, const std::string& title,
                                           const std::string& preset) {
    // Built in a named object because the last field depends on the outcome: either "answer" with
    // the text or "cancelled". It is added once, after that choice, so each question gives one log
    // entry.
    JsonObject event = m_log.Event("input");
    event.Str("prompt", prompt).Str("title", title).Str("preset", preset);
    if (m_answer)
        event.Str("answer", *m_answer);
    else
        event.Bool("cancelled", true);
    m_log.Add(event);
    // The stored answer is not used up: a second question gets the same text until Answer()
    // replaces it.
    return m_answer;
}

bool TraceStarter::Start(const std::vector<std::string>& argv) {
    m_log.Add(m_log.Event("run").StrList("argv", argv));
    // Reports success although nothing was started, so the caller goes on as if the program were
    // running.
    return true;
}

void TraceSettingsView::ShowBarPosition(SettingsBar bar, int16_t position) {
    m_log.Add(m_log.Event("bar").Str("name", SettingsBarName(bar)).Int("value", position));
}

void TraceSettingsView::ShowListSelection(int16_t index) {
    m_log.Add(m_log.Event("list").Int("selected", index));
}

void TraceSettingsView::SetListEnabled(bool enabled) {
    m_log.Add(m_log.Event("list").Bool("enabled", enabled));
}

void TraceSettingsView::ShowTestKey(int key, bool pressed, float heightTwips) {
    m_log.Add(m_log.Event("testkey").Int("key", key).Bool("pressed", pressed).Num("height", heightTwips));
}

void TraceSettingsView::MenuItemChanged(const MenuItemState& item, MenuChange change) {
    // Each event carries just the property that changed. Readers of the trace find the entry's
    // name under "item" in "check" events but under "name" in "menu" events.
    switch (change) {
        case MenuChange::Checked:
            m_log.Add(m_log.Event("check").Str("item", item.Name).Bool("checked", item.Checked));
            break;
        case MenuChange::Visible:
            m_log.Add(m_log.Event("menu").Str("name", item.Name).Bool("visible", item.Visible));
            break;
        case MenuChange::Enabled:
            m_log.Add(m_log.Event("menu").Str("name", item.Name).Bool("enabled", item.Enabled));
            break;
        case MenuChange::Caption:
            m_log.Add(m_log.Event("menu").Str("name", item.Name).Str("caption", item.Caption));
            break;
    }
}

void TraceSettingsView::FocusCloseButton() { m_log.Add(m_log.Event("focus").Str("control", "Close")); }

void TraceSettingsView::HideWindow() { m_log.Add(m_log.Event("hide").Str("window", "Settings")); }

// Members are built in the order the class declares them, whatever the order here. The adapters
// must stay declared ahead of m_settings, and m_settings ahead of m_resets and m_output, since the
// later ones receive references to the earlier ones. The session's log, state, MIDI and player are
// already used here, so they must exist before this object.
TraceSettings::TraceSettings(TraceSession& session)
    : m_boxes(session.Log()),
      m_input(session.Log()),
      m_starter(session.Log()),
      m_view(session.Log()),
      m_settings(session.State(), session.Messages(), session.SpeakerRecorder(), m_boxes, m_input, m_starter),
      m_resets(session.State(), session.Midi(), m_boxes, m_settings),
      m_output(session.State(), session.Midi(), m_settings, m_boxes, m_starter,
               session.Player().Output(),
               OutputSelectionHooks{
                   // The trace is always the only copy.
                   [] { return false; },
                   [&session] {
                       // Logged before the session ends, so that the exit itself appears in the
                       // trace.
                       session.Log().Add(session.Log().Event("exit"));
                       session.End();
                   },
                   // Until the start screen exists the main window takes its place, shown
                   // and active.
                   [&session] {
                       session.Player().ShowIdle();
                       session.Player().PianoActivated();
                   },
                   [&session] { return session.Platform(); },
                   {}}) {
    m_settings.SetView(&m_view);
    SongPlayer& player = session.Player();
    // The actions are matched by position, and the empty braces keep the unused slots, so an entry
    // must not be moved or dropped. The lambdas capture a reference by reference, which binds to
    // the session's player itself and stays valid after the constructor returns, as long as that
    // player lives.
    m_settings.SetActions(SettingsActions{
        {},
        [&player] { player.KeySet().ShowKeySet(); },
        {},
        [&player] { player.TempoControl().FasterClick(); },
        [&player] { player.TempoControl().SlowerClick(); },
    });
    TraceLog& log = session.Log();
    session.Midi().SetCallObserver([&log](MidiSystem::Call call, int32_t deviceId, int32_t rc) {
        switch (call) {
            case MidiSystem::Call::Open:
                log.Add(log.Event("open").Int("device", deviceId).Int("rc", rc));
                break;
            case MidiSystem::Call::Close: log.Add(log.Event("close").Int("rc", rc)); break;
            case MidiSystem::Call::Reset: log.Add(log.Event("reset").Int("rc", rc)); break;
        }
    });
}

namespace {

using S = TraceSession;

// Accepts a whole decimal number and nothing around it. from_chars takes no leading plus, so one
// is skipped first: "+12" gives 12. "12x" stops before the end, " 12" does not start with a digit,
// "+" leaves nothing to read and a value beyond 64 bits reports an error; all of these give
// nullopt.
std::optional<int64_t> Whole(const std::string& text) {
    int64_t value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') ++first;
    auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last || first == last) return std::nullopt;
    return value;
}

TraceAction Simple(std::function<void(S&)> run) {
    return TraceAction{false, 0, 0, [run](S& s, int64_t) { run(s); }};
}

// The limits are inclusive. The functions passed in narrow the number to int or int16_t without
// testing it again, so they rely on it lying between min and max.
TraceAction Numbered(int64_t min, int64_t max, std::function<void(S&, int64_t)> run) {
    return TraceAction{true, min, max, std::move(run)};
}

SoundSettings& Window(S& s) { return s.Settings().Settings(); }
const SettingsMenus& Menus(S& s) { return s.Settings().Settings().Menus(); }

// "bar NAME VALUE"
struct BarMove {
    SettingsBar Bar = SettingsBar::vol;
    int16_t Value = 0;
};
// Splits the text at the first blank or tab: "vol  64" gives the name "vol" and, once the leading
// blanks are removed, the value "64". On failure the result is nullopt and error holds the
// message; on success error is left alone.
std::optional<BarMove> ParseBarMove(const std::string& text, std::string& error) {
    const size_t blank = text.find_first_of(" \t");
    const std::string name = text.substr(0, blank);
    std::string value = blank == std::string::npos ? "" : text.substr(blank);
    // If the rest is blank, find_first_not_of returns npos and the erase empties the string, so
    // "vol " ends in "missing number" below.
    value.erase(0, value.find_first_not_of(" \t"));
    BarMove move;
    bool known = false;
    for (int i = 0; i < kSettingsBarCount; ++i) {
        if (name == SettingsBarName(static_cast<SettingsBar>(i))) {
            move.Bar = static_cast<SettingsBar>(i);
            known = true;
        }
    }
    if (!known) {
        error = name.empty() ? "missing bar name (vol, Modulation, Bend, Reverb or Chorus)"
                             : "unknown bar '" + name + "' (vol, Modulation, Bend, Reverb or Chorus)";
        return std::nullopt;
    }
    if (value.empty()) {
        error = "missing number";
        return std::nullopt;
    }
    const auto number = Whole(value);
    // The range is tested on the 64-bit number, before the cast to int16_t could change it. The
    // message spells out its limits, so it has to be kept in step with kBarMax.
    if (!number || *number < 0 || *number > SoundSettings::kBarMax) {
        error = "bad number '" + value + "' (0 to 127)";
        return std::nullopt;
    }
    move.Value = static_cast<int16_t>(*number);
    return move;
}

// Menus and controls the user cannot reach do nothing, as on the window: a hidden menu or
// entry, a disabled list.
std::map<std::string, TraceAction> SettingsActionsTable() {
    std::map<std::string, TraceAction> a;
    // Text actions go straight into the shared registry through this reference, while the others
    // are collected in the returned map. Calling this function therefore has a side effect.
    std::map<std::string, TraceTextAction>& texts = TraceTextActions();
    a["device"] = Numbered(0, kDeviceEntryCount - 1, [](S& s, int64_t n) {
        const std::string entry = SettingsMenus::Indexed("device", static_cast<int>(n));
        // The menu and the entry are tested separately, because an entry can be marked visible
        // while the menu holding it is hidden.
        if (!Menus(s).Visible("midi_devices") || !Menus(s).Visible(entry) || !Menus(s).Item(entry).Enabled)
            return;
        s.Settings().Output().DeviceChosen(static_cast<int>(n));
    });
    a["reset-entry"] = Numbered(0, kResetKindCount - 1, [](S& s, int64_t n) {
        if (Menus(s).Visible("SysExOption")) s.Settings().Resets().ResetEntryChosen(static_cast<int>(n));
    });
    a["reset-button"] = Simple([](S& s) { s.Settings().Resets().ResetButtonPressed(); });
    a["instrument"] = Numbered(0, 127, [](S& s, int64_t n) {
        if (Window(s).ListEnabled()) Window(s).SelectInstrument(static_cast<int16_t>(n));
    });
    // The first function only checks the text and returns the error, or nullopt if it is good. The
    // second receives the same raw text and has to parse it again.
    texts["bar"] = TraceTextAction{
        [](const std::string& text) -> std::optional<std::string> {
            std::string error;
            if (!ParseBarMove(text, error)) return error;
            return std::nullopt;
        },
        [](S& s, const std::string& text) {
            std::string error;
            if (auto move = ParseBarMove(text, error)) Window(s).SetBarPosition(move->Bar, move->Value);
        }};
    a["test-down"] = Numbered(0, kTestKeyCount - 1, [](S& s, int64_t i) {
        // A second press before the release is ignored, so the held key stays the first one.
        if (s.Settings().HeldTestKey() >= 0) return;
        s.Settings().SetHeldTestKey(static_cast<int>(i));
        Window(s).TestKeyDown(static_cast<int>(i));
    });
    a["test-up"] = Numbered(0, kTestKeyCount - 1, [](S& s, int64_t i) {
        // Only the held key can be released: after test-down 3, test-up 5 does nothing and test-up
        // 3 sets the held key back to -1.
        if (s.Settings().HeldTestKey() != i) return;
        s.Settings().SetHeldTestKey(-1);
        Window(s).TestKeyUp(static_cast<int>(i));
    });
    // No menu opens while the mouse button is held on a test key.
    texts["test-range"] = TraceTextAction{{}, [](S& s, const std::string& text) {
        if (s.Settings().HeldTestKey() >= 0) return;
        // The answer has to be stored before the call, so that a question asked during it gets
        // this text. An empty text still counts as an answer, not as a cancel.
        s.Settings().Input().Answer(text);
        Window(s).AskTestRange();
    }};
    a["test-range-cancel"] = Simple([](S& s) {
        if (s.Settings().HeldTestKey() >= 0) return;
        // Also clears the text left by an earlier test-range.
        s.Settings().Input().Answer(std::nullopt);
        Window(s).AskTestRange();
    });
    // The Speaker menu: Internal exists only where the speaker is driven; the External
    // handler itself does nothing elsewhere.
    a["speaker"] = Simple([](S& s) {
        if (Menus(s).Visible("Internal")) s.Settings().Output().InternalChosen();
    });
    a["external"] = Simple([](S& s) { s.Settings().Output().ExternalChosen(); });
    // The Tempo menu: the settings window moves its check marks, the song logic the tempo.
    a["faster"] = Simple([](S& s) { Window(s).FasterChosen(); });
    a["slower"] = Simple([](S& s) { Window(s).SlowerChosen(); });
    return a;
}

struct Registration {
    Registration() {
        // Assigning through the index replaces an action already registered under the same name.
        for (auto& [name, action] : SettingsActionsTable()) TraceActions()[name] = action;

        TraceOptions()["--fail-open"] = TraceOption{
            [](S& s, const std::string& value) -> std::optional<std::string> {
                // The upper limit is the largest int32_t, so the casts below lose nothing.
                const auto code = Whole(value);
                if (!code || *code < 1 || *code > std::numeric_limits<int32_t>::max())
                    return "bad result code '" + value + "' for --fail-open (1 to 2147483647)";
                s.MidiRecorder().SetFailOpen(static_cast<int32_t>(*code));
                s.PortBackend().SetFailOpen(static_cast<int32_t>(*code));
                return std::nullopt;
            },
            "--fail-open CODE   every open of a MIDI device fails with CODE"};
        TraceOptions()["--answer"] = TraceOption{
            [](S& s, const std::string& value) -> std::optional<std::string> {
                if (value != "yes" && value != "no") return "bad answer '" + value + "' for --answer (yes or no)";
                s.Settings().Boxes().SetAnswerYes(value == "yes");
                return std::nullopt;
            },
            "--answer yes|no    how message boxes with Yes and No are answered (default no)"};
        TraceOptions()["--platform"] = TraceOption{
            [](S& s, const std::string& value) -> std::optional<std::string> {
                const auto platform = Whole(value);
                if (!platform || *platform < 1 || *platform > 3)
                    return "bad platform '" + value + "' for --platform (1, 2 or 3)";
                // The platform hook given to the output object asks the session at each call, so
                // it need not be rebuilt after this change.
                s.SetPlatform(static_cast<int16_t>(*platform));
                return std::nullopt;
            },
            "--platform N       what WindowsPlatform() answers (1 speaker family, 2, 3)"};
        TraceOptions()["--ports"] = TraceOption{
            [](S& s, const std::string& value) -> std::optional<std::string> {
                std::vector<std::string> names;
                size_t from = 0;
                // The comparison includes the end so that a trailing comma is caught. "A,B" yields
                // A, then B, and from becomes 4, past the size of 3. "A," comes round once more
                // with from at 2, finds an empty name and is refused, as is an empty value.
                while (from <= value.size()) {
                    size_t comma = value.find(',', from);
                    if (comma == std::string::npos) comma = value.size();
                    const std::string name = value.substr(from, comma - from);
                    if (name.empty()) return "empty port name in --ports '" + value + "'";
                    names.push_back(name);
                    from = comma + 1;
                }
                // Reached only when the whole list is good, so a refused list leaves the ports as
                // they were.
                s.PortBackend().SetPorts(std::move(names));
                return std::nullopt;
            },
            "--ports A,B,...    system ports the trace lists (recorders like device -1)"};

        // Registers a function, not values, so the fields show the state at the moment an event is
        // filled in.
        TraceStateFields().push_back([](S& s, JsonObject& event) {
            const ProgramState& state = s.State();
            event.Int("UsePcSpeaker", state.UsePcSpeaker)
                .Int("TestKeyBase", state.TestKeyBase)
                .Int("MidiDeviceId", state.MidiDeviceId)
                .Int("ResetKind", state.ResetKind);
        });
    }
};
// Nothing reads this object; constructing it does the registering.
const Registration kRegistration;

}  // namespace

}  // namespace lyrabell::cli
