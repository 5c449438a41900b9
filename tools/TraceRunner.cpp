/*
 * Runs a script of actions against the song logic on a virtual clock and prints what the recorders
 * gathered. RunTrace reads the arguments, lets ParseScript check the whole script against the
 * action tables, builds a TraceSession, applies the options, starts it up and runs the steps, with
 * a state event after each. Lines collect in the session's log and are printed only at the end, so
 * a fault found on the way leaves the output empty. The tables are shared by the whole process,
 * and parsed steps point into them.
 */
#include "tools/TraceRunner.h"

#include <cctype>
#include <charconv>
#include <filesystem>
#include <ostream>

#include "platform/Platform.h"
#include "platform/Timer.h"
#include "tools/TraceSettings.h"

namespace lyrabell::cli {

namespace {

// One virtual day, 86,400,000 ms, is the most a single wait may ask for.
constexpr int64_t kMaxWaitMs = 24LL * 3600 * 1000;

std::map<std::string, TraceAction> DefaultActions() {
    using S = TraceSession;
    // The label is captured by value because the handler runs long after this call has returned.
    auto click = [](TransportLabel label) {
        return TraceAction{false, 0, 0, [label](S& s, int64_t) {
                               s.Player().TransportControls().Click(label);
                           }};
    };
    auto simple = [](std::function<void(S&)> run) {
        return TraceAction{false, 0, 0, [run](S& s, int64_t) { run(s); }};
    };
    std::map<std::string, TraceAction> actions;
    actions["open"] = simple([](S& s) {
        // The answer has to be in place before the click, since the dialog returns whatever is
        // stored when it is asked.
        s.FileBox().Answer(s.SongPath());
        s.Player().TransportControls().Click(TransportLabel::Opener);
    });
    actions["open-cancel"] = simple([](S& s) {
        // Replaces the path an earlier "open" left behind; an answer stays stored until the next
        // one.
        s.FileBox().Answer("");
        s.Player().TransportControls().Click(TransportLabel::Opener);
    });
    actions["play"] = click(TransportLabel::Play);
    actions["melody"] = click(TransportLabel::Tune);
    actions["pause"] = click(TransportLabel::Pause);
    actions["reset"] = click(TransportLabel::Stopper);
    // faster, slower, speaker and external are the settings window's menus:
    // tools/TraceSettings.cpp.
    actions["transpose"] = TraceAction{true, -6, 6, [](S& s, int64_t n) {
                                           // The window is shown before the bar is set, because
                                           // TraceKeySet::Create puts the bar back to 0 and would
                                           // wipe an earlier value. ParseScript has already held n
                                           // to -6..6, so the cast loses nothing.
                                           s.Player().KeySet().ShowKeySet();
                                           s.KeySetWindow().SetBarValue(static_cast<int>(n));
                                           s.Player().KeySet().KeyOkClick();
                                       }};
    actions["transpose-cancel"] = simple([](S& s) {
        s.Player().KeySet().ShowKeySet();
        s.Player().KeySet().KeyCancelClick();
    });
    actions["activate"] = simple([](S& s) { s.Player().PianoActivated(); });
    actions["wait"] = TraceAction{true, 0, kMaxWaitMs, [](S& s, int64_t ms) { s.Wait(ms); }};
    actions["end"] = simple([](S& s) { s.RunToEnd(); });
    return actions;
}

std::string Trim(const std::string& text) {
    // The two ends close in on each other, so text of blanks alone ends with a == b and gives an
    // empty string. The casts matter because isspace is undefined for negative char values.
    size_t a = 0, b = text.size();
    while (a < b && std::isspace(static_cast<unsigned char>(text[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1]))) --b;
    return text.substr(a, b - a);
}

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            // A run of blanks counts as one separator, as an empty word is not stored: "wait
            // 500" gives "wait" and "500".
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    // The last word has no blank after it to push it.
    if (!word.empty()) words.push_back(word);
    return words;
}

std::optional<int64_t> ParseNumber(const std::string& text) {
    int64_t value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars accepts a minus but no plus, so the plus is stepped over here: "+3" gives 3.
    if (first != last && *first == '+') ++first;
    auto [end, ec] = std::from_chars(first, last, value);
    // The whole text must be used up, so "12x" is refused; a value too large for int64_t sets ec,
    // and a lone "+" leaves nothing to read.
    if (ec != std::errc() || end != last || first == last) return std::nullopt;
    return value;
}

}  // namespace

std::map<std::string, TraceAction>& TraceActions() {
    // Built on the first call, so registrars in other files can add rows during static
    // initialization in whatever order the files come. The default rows are there first, so a
    // registrar using one of their names replaces that row.
    static std::map<std::string, TraceAction> actions = DefaultActions();
    return actions;
}

std::map<std::string, TraceTextAction>& TraceTextActions() {
    static std::map<std::string, TraceTextAction> actions;
    return actions;
}

std::map<std::string, TraceOption>& TraceOptions() {
    static std::map<std::string, TraceOption> options;
    return options;
}

std::vector<TraceStateField>& TraceStateFields() {
    static std::vector<TraceStateField> fields;
    return fields;
}

// Members are built in the order the class declares them: the clock before the log that reads it,
// and the log before the recorders that refer to it. Keep that order when adding members.
TraceSession::TraceSession(std::string songPath)
    : m_songPath(std::move(songPath)),
      m_log([this] { return m_clock.Now(); }),
      m_words(m_log),
      m_labels(m_log),
      m_keys(m_log),
      m_speaker(m_log),
      m_backend(m_log),
      m_portBackend(m_log, {}),
      m_midiSystem(&m_backend, {&m_portBackend}),
      m_messages(m_state, m_midiSystem) {
    // Both hooks are set before the player exists, so timer changes made while it is being built
    // are logged too.
    m_clock.OnTimerChanged = [this](const Timer& timer) {
        m_log.Add(m_log.Event("timer")
                      .Str("name", timer.Name())
                      .Bool("enabled", timer.Enabled())
                      .Int("interval", timer.Interval()));
    };
    m_clock.OnTickStarting = [this](const Timer& timer) {
        m_log.Add(m_log.Event("tick").Str("timer", timer.Name()));
    };
    // The platform is passed as a function, not a value, so one set after construction, as by an
    // option, still counts.
    SongPorts ports{m_state,  m_profiles, m_messages, m_speaker, m_keys,
                    m_words,  m_labels,   m_pump,     m_fileDialog, m_keySet,
                    std::filesystem::path(m_songPath).parent_path().string(),
                    [this] { return Platform(); }};
    m_player = std::make_unique<SongPlayer>(std::move(ports), m_clock);
    // Comes after the player, so Player() is usable from the moment TraceSettings receives the
    // session.
    m_settings = std::make_unique<TraceSettings>(*this);
}

// Defined here because the header only declares TraceSettings, and unique_ptr needs the complete
// type to delete it.
TraceSession::~TraceSession() = default;

int16_t TraceSession::Platform() const { return m_platform ? m_platform : WindowsPlatform(); }

void TraceSession::StartUp() {
    // The settings window's load: device -1 (here the trace's recorder) opened, then the
    // main window shown and active, its load showing the idle text.
    m_settings->Load();
}

void TraceSession::EmitState() {
    JsonObject event = m_log.Event("state");
    event.Int("CurrentStep", m_state.CurrentStep)
        .Int("ChordStep", m_state.ChordStep)
        .Int("Transpose", m_state.Transpose)
        .Int("NoteVelocity", m_state.NoteVelocity)
        .Int("TempoAdjust", m_state.TempoAdjust);
    // Registered fields follow the fixed ones, in the order they were registered.
    for (const TraceStateField& field : TraceStateFields()) field(*this, event);
    m_log.Add(event);
}

void TraceSession::Wait(int64_t ms) { m_clock.Advance(ms); }

void TraceSession::RunToEnd() {
    PlaybackTimers& t = m_player->Timers();
    const auto idle = [&t] {
        return !t.Rythm.Enabled() && !t.Melody.Enabled() && !t.PCSpk.Enabled() &&
               !t.SpkRythm.Enabled() && !t.Change.Enabled();
    };
    const int64_t limit = m_clock.Now() + kEndLimitMs;
    // If the timers are not idle by the limit, the clock is still brought up to it. Started at
    // 5,000 ms, the run stops at 3,605,000 at the latest.
    if (!m_clock.RunUntil(idle, limit)) m_clock.Advance(limit - m_clock.Now());
}

void RunStep(TraceSession& session, const ScriptStep& step) {
    if (session.Ended()) return;
    if (step.TextAction)
        step.TextAction->Run(session, step.Argument);
    else
        step.Action->Run(session, step.Number);
}

std::optional<std::vector<ScriptStep>> ParseScript(const std::string& script, std::string& error) {
    std::vector<ScriptStep> steps;
    size_t from = 0;
    // The last piece sets from to size + 1, which ends the loop. "open; play" has 10 characters:
    // the pieces start at 0 and 5, then from becomes 11.
    while (from <= script.size()) {
        size_t semi = script.find(';', from);
        if (semi == std::string::npos) semi = script.size();
        const std::string text = Trim(script.substr(from, semi - from));
        from = semi + 1;
        // Lets doubled or trailing semicolons pass, and guarantees that words[0] exists below.
        if (text.empty()) continue;
        const std::vector<std::string> words = Words(text);
        // Text actions are looked up first, so a name in both tables is taken as a text action.
        if (auto textAction = TraceTextActions().find(words[0]); textAction != TraceTextActions().end()) {
            // The text is already trimmed, so the name starts at 0 and the rest is the argument
            // with its inner blanks kept. It cannot hold a semicolon, since the script is split on
            // those first.
            ScriptStep step{text, nullptr, 0, &textAction->second, Trim(text.substr(words[0].size()))};
            if (textAction->second.Check) {
                if (auto bad = textAction->second.Check(step.Argument)) {
                    error = *bad + " in '" + text + "'";
                    return std::nullopt;
                }
            }
            steps.push_back(std::move(step));
            continue;
        }
        auto it = TraceActions().find(words[0]);
        if (it == TraceActions().end()) {
            error = "unknown action '" + words[0] + "'";
            return std::nullopt;
        }
        const TraceAction& action = it->second;
        // The step keeps the address of the table row. Map entries do not move when others are
        // added, so it holds as long as the row is not erased.
        ScriptStep step{text, &action, 0, nullptr, {}};
        if (action.TakesNumber) {
            if (words.size() < 2) {
                error = "missing number in '" + text + "'";
                return std::nullopt;
            }
            if (words.size() > 2) {
                error = "unexpected argument '" + words[2] + "' in '" + text + "'";
                return std::nullopt;
            }
            const auto number = ParseNumber(words[1]);
            // Both bounds are allowed: transpose takes -6 and 6 but refuses 7.
            if (!number || *number < action.Min || *number > action.Max) {
                error = "bad number '" + words[1] + "' in '" + text + "' (" +
                        std::to_string(action.Min) + " to " + std::to_string(action.Max) + ")";
                return std::nullopt;
            }
            step.Number = *number;
        } else if (words.size() > 1) {
            error = "unexpected argument '" + words[1] + "' in '" + text + "'";
            return std::nullopt;
        }
        steps.push_back(std::move(step));
    }
    // A script of blanks or semicolons alone gives an empty list, which is not a fault.
    return steps;
}

int RunTrace(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const auto fail = [&err](const std::string& message) {
        err << "lyrabell-cli trace: " << message << "\n";
        return 2;
    };
    std::optional<std::string> song;
    std::string script = kDefaultScript;
    std::vector<std::pair<const TraceOption*, std::string>> options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The next argument is taken as the value even if it begins with a dash. A repeated --do
        // keeps the last script, while other options are all kept and applied in order.
        if (arg == "--do" || TraceOptions().count(arg)) {
            if (i + 1 >= args.size()) return fail("missing value after '" + arg + "'");
            if (arg == "--do")
                script = args[++i];
            else
                options.emplace_back(&TraceOptions()[arg], args[++i]);
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A lone "-" does not get here; it is treated as a song name.
            return fail("unknown option '" + arg + "'");
        } else if (song) {
            return fail("unexpected argument '" + arg + "' (one SONG only)");
        } else {
            song = arg;
        }
    }
    if (!song) return fail("missing SONG (usage: trace SONG [--do SCRIPT])");

    std::string error;
    const auto steps = ParseScript(script, error);
    if (!steps) return fail(error);

    std::error_code ec;
    // Made absolute because the session takes the parent folder from this path, and a bare file
    // name has none.
    std::filesystem::path path = std::filesystem::absolute(*song, ec);
    if (ec || !FileExists(path.string())) return fail("cannot read song '" + *song + "'");

    TraceSession session(path.string());
    // Options go in before StartUp, so the settings load already sees what they changed.
    for (const auto& [option, value] : options)
        if (auto bad = option->Apply(session, value)) return fail(*bad);
    session.StartUp();
    for (const ScriptStep& step : *steps) {
        if (session.Ended()) break;
        RunStep(session, step);
        // A step may itself end the program, and then no state may follow it.
        if (!session.Ended()) session.EmitState();
    }
    // The closing state comes on top of the one after the last step, so "open; play; end" gives
    // four from here and the loop.
    if (!session.Ended()) session.EmitState();
    for (const std::string& line : session.Log().Lines()) out << line << '\n';
    out.flush();
    return 0;
}

}  // namespace lyrabell::cli
