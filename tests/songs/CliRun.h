#pragma once
// lyrabell-cli run as a process for the song checks: its trace events, the notes it leaves
// sounding, and its renders read back from the WAV file.

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "platform/OfflineRender.h"

namespace lyrabell::testing {

// The small GM SoundFont the checks are tuned to, whatever else is installed.
inline const char* kSongSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

struct CliRun {
    int status = -1;
    QByteArray out, err;
};

inline CliRun RunCli(const QStringList& args, const QString& soundFont = kSongSoundFont) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LYRABELL_SOUNDFONT", soundFont);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(LYRABELL_BINARY_DIR "/lyrabell-cli"), args);
    if (!process.waitForFinished(120000)) process.kill();
    CliRun run;
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

inline std::vector<QJsonObject> TraceEvents(const CliRun& run) {
    std::vector<QJsonObject> events;
    for (const QByteArray& line : run.out.split('\n')) {
        if (line.isEmpty()) continue;
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        events.push_back(doc.object());
    }
    return events;
}

// A note-on as the trace shows it: when and which key.
struct Onset {
    double ms = 0.0;
    int note = 0;
};

// Follows the short messages of a trace: which notes sound, and every onset.
struct NoteWalk {
    std::set<int> sounding;
    std::vector<Onset> onsets;
    // Virtual ms during which at least one note sounds: [from, to) pairs. A chord step ends
    // its old notes and strikes the new ones at the same ms: that is no silence.
    std::vector<std::pair<double, double>> held;

    explicit NoteWalk(const std::vector<QJsonObject>& events) {
        double heldSince = -1.0, silentSince = -1.0;
        for (const QJsonObject& e : events) {
            if (e["ev"].toString() != "midi") continue;
            const QStringList bytes = e["msg"].toString().split(' ');
            if (bytes.size() < 3) continue;
            const int status = bytes[0].toInt(nullptr, 16) & 0xF0;
            const int note = bytes[1].toInt(nullptr, 16);
            const int velocity = bytes[2].toInt(nullptr, 16);
            const double t = e["t"].toDouble();
            if (status == 0x90 && velocity > 0) {
                if (silentSince >= 0.0 && silentSince < t) {
                    held.emplace_back(heldSince, silentSince);
                    heldSince = -1.0;
                }
                if (heldSince < 0.0) heldSince = t;
                silentSince = -1.0;
                sounding.insert(note);
                onsets.push_back({t, note});
            } else if (status == 0x80 || status == 0x90) {
                sounding.erase(note);
                if (sounding.empty() && silentSince < 0.0 && heldSince >= 0.0) silentSince = t;
            }
        }
        if (heldSince >= 0.0 && silentSince >= 0.0) held.emplace_back(heldSince, silentSince);
    }
};

inline QStringList ShippedSongs() {
    const QDir data(QStringLiteral(LYRABELL_SOURCE_DIR "/data"));
    QStringList songs;
    for (const QString& name : data.entryList({"*.ppr"}, QDir::Files, QDir::Name))
        songs << data.filePath(name);
    return songs;
}

// A render read back: mono samples at 48 kHz, and the command's own summary.
struct Rendered {
    CliRun run;
    std::vector<float> mono;
    int rate = 0;
    double summaryPeak = -1.0;  // before the 16-bit file clipped anything

    size_t FrameAt(double ms) const {
        return std::min(mono.size(), size_t(std::llround(ms * rate / 1000.0)));
    }
};

// args: SONG OUT.wav [options]
inline Rendered Render(const QStringList& args) {
    Rendered r;
    r.run = RunCli(QStringList{"render"} + args);
    if (r.run.status != 0) return r;
    std::string error;
    EXPECT_TRUE(ReadAudioFile(args[1].toStdString(), r.mono, r.rate, error)) << error;
    for (const QByteArray& field : r.run.out.trimmed().split(' '))
        if (field.startsWith("peak=")) r.summaryPeak = field.mid(5).toDouble();
    return r;
}

// Energy of one frequency in a Hann-windowed span (Goertzel).
inline double TonePower(const float* samples, size_t count, int rate, double hz) {
    const double coeff = 2.0 * std::cos(2.0 * std::numbers::pi * hz / rate);
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = 0; i < count; ++i) {
        const double hann =
            0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(count - 1));
        const double s0 = samples[i] * hann + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - coeff * s1 * s2;
}

inline double NoteHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// How strongly a span sounds a pitch: the energy at its first three harmonics, so a piano
// tone whose fundamental is weak still answers to its own pitch, not to a neighbour's.
inline double PitchPower(const float* samples, size_t count, int rate, double note) {
    double sum = 0.0;
    for (int h = 1; h <= 3; ++h) sum += TonePower(samples, count, rate, h * NoteHz(note));
    return sum;
}

}  // namespace lyrabell::testing
