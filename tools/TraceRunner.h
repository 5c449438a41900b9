#pragma once
// The trace: the song logic of the main window run against recorders and a virtual clock.
//
// Extension points, for commands and start-up steps added later:
// - TraceActions(): the table of script actions (name -> handler); add rows with a
//   TraceActionRegistrar in any tools/ file.
// - TraceOptions(): "--name VALUE" options applied to the session before the script runs.
// - TraceStateFields(): builders that add fields to every "state" event.
// - TraceSession::StartUp(): what runs before the first action (device -1 opened, the main
//   window shown and active).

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
    MidiSystem m_midiSystem;
    MidiMessages m_messages;
    TraceFileDialog m_fileDialog;
    TraceKeySet m_keySet;
    NoEventPump m_pump;
    std::unique_ptr<SongPlayer> m_player;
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
};

inline constexpr const char* kDefaultScript = "open; play; end";

// The script checked as a whole; on a fault, error names it and nothing is returned.
std::optional<std::vector<ScriptStep>> ParseScript(const std::string& script, std::string& error);

// lyrabell-cli trace SONG [--do SCRIPT] [options]: JSON Lines on out; on a fault one line on
// err, status 2 and nothing on out.
int RunTrace(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace lyrabell::cli
