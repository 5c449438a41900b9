#pragma once
// The trace: the song logic of the main window run against recorders and a virtual clock.
//
// Extension points, for commands and start-up steps added later:
// - TraceActions(): the table of script actions (name -> handler); add rows with a
//   TraceActionRegistrar in any tools/ file.
// - TraceOptions(): "--name VALUE" options applied to the session before the script runs.
// - TraceStateFields(): builders that add fields to every "state" event.
// - TraceSession::StartUp(): what runs before the first action: the settings window's load
//   (tools/TraceSettings.h), which opens device -1 and shows the main window.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ProgramState.h"
#include "platform/MidiSystem.h"
#include "platform/ProfileFile.h"
#include "platform/VirtualClock.h"
#include "sound/MidiMessages.h"
#include "song/SongPlayer.h"
#include "tools/TraceAdapters.h"

namespace lyrabell::cli {

class TraceSettings;

constexpr int64_t kEndLimitMs = 3600 * 1000;

class TraceSession {
public:
    explicit TraceSession(std::string songPath);
    ~TraceSession();

    void StartUp();
    // Emits one "state" event with every registered field.
    void EmitState();
    // Virtual time passes: every due tick fires.
    void Wait(int64_t ms);
    // Time passes until no playback timer (nor Change) is enabled, at most one virtual hour.
    void RunToEnd();

    const std::string& SongPath() const { return m_songPath; }
    ProgramState& State() { return m_state; }
    ProfileFiles& Profiles() { return m_profiles; }
    VirtualClock& Clock() { return m_clock; }
    TraceLog& Log() { return m_log; }
    TraceFileDialog& FileBox() { return m_fileDialog; }
    TraceKeySet& KeySetWindow() { return m_keySet; }
    MidiSystem& Midi() { return m_midiSystem; }
    MidiMessages& Messages() { return m_messages; }
    SongPlayer& Player() { return *m_player; }
    // The recorders of device -1 and of the speaker, for a caller that also sounds them.
    TraceMidiBackend& MidiRecorder() { return m_backend; }
    TraceSpeaker& SpeakerRecorder() { return m_speaker; }
    // The system ports the trace lists (none unless an option names some).
    TraceMidiBackend& PortBackend() { return m_portBackend; }
    TraceSettings& Settings() { return *m_settings; }

    // What WindowsPlatform() answers to the logic: the set value, or the machine's (0).
    void SetPlatform(int16_t platform) { m_platform = platform; }
    int16_t Platform() const;
    // The program has ended at once: no further action runs and nothing more is written.
    void End() { m_ended = true; }
    bool Ended() const { return m_ended; }

private:
    std::string m_songPath;
    ProgramState m_state;
    ProfileFiles m_profiles;
    VirtualClock m_clock;
    TraceLog m_log;
    TraceWords m_words;
    TraceLabels m_labels;
    TraceKeys m_keys;
    TraceSpeaker m_speaker;
    TraceMidiBackend m_backend;
    TraceMidiBackend m_portBackend;
    MidiSystem m_midiSystem;
    MidiMessages m_messages;
    TraceFileDialog m_fileDialog;
    TraceKeySet m_keySet;
    NoEventPump m_pump;
    std::unique_ptr<SongPlayer> m_player;
    std::unique_ptr<TraceSettings> m_settings;
    int16_t m_platform = 0;
    bool m_ended = false;
};

// One row of the action table. An action with a number takes exactly one integer argument
// within [Min, Max].
struct TraceAction {
    bool TakesNumber = false;
    int64_t Min = 0;
    int64_t Max = 0;
    std::function<void(TraceSession&, int64_t)> Run;
};
std::map<std::string, TraceAction>& TraceActions();

// An action that takes the rest of its text after its name (blanks around it dropped,
// possibly empty): Check answers an error for a bad text before anything runs (empty
// function: every text is good).
struct TraceTextAction {
    std::function<std::optional<std::string>(const std::string& text)> Check;
    std::function<void(TraceSession&, const std::string& text)> Run;
};
std::map<std::string, TraceTextAction>& TraceTextActions();

struct TraceOption {
    // Answers an error text naming the bad value, or nothing when the value was taken.
    std::function<std::optional<std::string>(TraceSession&, const std::string& value)> Apply;
    std::string Help;
};
std::map<std::string, TraceOption>& TraceOptions();

using TraceStateField = std::function<void(TraceSession&, JsonObject&)>;
std::vector<TraceStateField>& TraceStateFields();

struct TraceActionRegistrar {
    TraceActionRegistrar(const std::string& name, TraceAction action) {
        TraceActions()[name] = std::move(action);
    }
};
struct TraceOptionRegistrar {
    TraceOptionRegistrar(const std::string& name, TraceOption option) {
        TraceOptions()[name] = std::move(option);
    }
};
struct TraceStateFieldRegistrar {
    explicit TraceStateFieldRegistrar(TraceStateField field) {
        TraceStateFields().push_back(std::move(field));
    }
};

struct ScriptStep {
    std::string Text;  // as written, for messages
    const TraceAction* Action = nullptr;
    int64_t Number = 0;
    const TraceTextAction* TextAction = nullptr;  // instead of Action
    std::string Argument;                         // of a TextAction
};

inline constexpr const char* kDefaultScript = "open; play; end";

// Runs one step of a checked script (an action with a number, or with a text). Nothing runs
// once the program has ended at once.
void RunStep(TraceSession& session, const ScriptStep& step);

// The script checked as a whole; on a fault, error names it and nothing is returned.
std::optional<std::vector<ScriptStep>> ParseScript(const std::string& script, std::string& error);

// lyrabell-cli trace SONG [--do SCRIPT] [options]: JSON Lines on out; on a fault one line on
// err, status 2 and nothing on out.
int RunTrace(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace lyrabell::cli
