// The live engine on SDL's dummy and disk drivers, an unusable driver, and the SoundFont
// lookup. SDL reads SDL_AUDIODRIVER each time its audio starts, so each case sets it.
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "AudioTestSupport.h"
#include "platform/MidiSystem.h"
#include "platform/SoundEngine.h"
#include "platform/SoundFont.h"

namespace lyrabell {
namespace {

using namespace lyrabell::testing;

// Sets an environment variable for a scope, then puts the earlier value back or removes the
// variable if there was none. Guards declared before the engine in a test are destroyed after it,
// so the engine runs and shuts down under the same settings.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name) {
        // The old value is copied before setenv, which may invalidate the pointer getenv returned.
        // m_had tells a variable that was set but empty from one that did not exist.
        if (const char* old = std::getenv(name)) m_old = old, m_had = true;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (m_had) setenv(m_name, m_old.c_str(), 1);
        else unsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the guard; the string literals passed
    // here do.
    const char* m_name;
    std::string m_old;
    bool m_had = false;
};

// Polls about every 10 ms on the steady clock, which changes to the system time don't disturb. The
// last call after the loop catches a condition that came true during the final sleep, and makes a
// limit of zero still test once.
template <typename Pred>
bool WaitFor(Pred pred, std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return pred();
}

TEST(SoundEngine, OpensOnTheDummyDriverAndAppliesMessages) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    ScopedEnv font("LYRABELL_SOUNDFONT", kTestSoundFont);
    SoundEngine engine;
    std::unique_ptr<MidiPort> port;
    ASSERT_EQ(engine.Synth().OpenPort(0, port), midi_result::Ok) << engine.LastError();
    const uint8_t program[] = {0xC0, 19};
    ASSERT_EQ(port->Send(program, 2), midi_result::Ok);
    // Send only queues the message; it is applied as the stream is rendered. Reading the program
    // before the port has drained could still show the old one.
    EXPECT_TRUE(WaitFor([&] { return port->Drained(); }));
    EXPECT_EQ(engine.Mixer().ChannelProgram(0), 19);
    // A second port shares the synthesizer.
    std::unique_ptr<MidiPort> second;
    EXPECT_EQ(engine.Synth().OpenPort(0, second), midi_result::Ok);
}

TEST(SoundEngine, DiskDriverRecordsTheNoteIntoItsFile) {
    QTemporaryDir dir;
    const std::string file = dir.filePath("out.raw").toStdString();
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv out("SDL_DISKAUDIOFILE", file);
    ScopedEnv font("LYRABELL_SOUNDFONT", kTestSoundFont);
    SoundEngine engine;
    std::unique_ptr<MidiPort> port;
    ASSERT_EQ(engine.Synth().OpenPort(0, port), midi_result::Ok) << engine.LastError();
    // The stream already runs once the port is open, so the file holds some silence by now. Its
    // size is taken as the base for measuring growth.
    const auto silentSize = QFileInfo(QString::fromStdString(file)).size();
    const auto on = NoteOn(69, 120);
    ASSERT_EQ(port->Send(on.data(), on.size()), midi_result::Ok);
    // The file grows in real time; wait until half a second past the note is in it.
    const qint64 bytesPerSecond = qint64(kSampleRate) * kStreamChannels * sizeof(float);
    // The file must grow by more than one second of stream: 48000 frames of two 4-byte floats are
    // 384000 bytes. If the stream stalls, WaitFor gives up after 5 seconds and the test ends here.
    ASSERT_TRUE(WaitFor([&] {
        return QFileInfo(QString::fromStdString(file)).size() > silentSize + bytesPerSecond;
    }));
    // The engine is stopped before the file is read, so that it does not grow under the reader.
    engine.Stop();
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    // The division drops an incomplete float at the end, and memcpy moves the raw bytes into
    // properly aligned floats.
    std::vector<float> frames(bytes.size() / sizeof(float));
    std::memcpy(frames.data(), bytes.data(), frames.size() * sizeof(float));
    // The peak is taken over the samples of both channels. Above 0.01 the note has been recorded;
    // below 1.0 it stays under full scale.
    float peak = 0.0f;
    for (float v : frames) peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.01f) << "the disk file holds only silence";
    EXPECT_LT(peak, 1.0f);
}

// One engine goes through a failed open, a direct start, a beep and a successful open, so a
// failure must leave it able to start again.
TEST(SoundEngine, UnusableDriverFailsWithAResultCode) {
    ScopedEnv driver("SDL_AUDIODRIVER", "nonexistent");
    ScopedEnv font("LYRABELL_SOUNDFONT", kTestSoundFont);
    SoundEngine engine;
    std::unique_ptr<MidiPort> port;
    EXPECT_EQ(engine.Synth().OpenPort(0, port), midi_result::NotEnabled);
    EXPECT_FALSE(port);
    EXPECT_FALSE(engine.LastError().empty());
    std::string error;
    EXPECT_EQ(engine.Start(error), midi_result::NotEnabled);
    engine.PcSpeaker().Beep(436.0f, 100);  // without a device the tone is silent, no crash
    // The driver back in order: the same engine opens.
    ScopedEnv dummy("SDL_AUDIODRIVER", "dummy");
    // The inner guard remembers "nonexistent" and restores it first, then the outer one restores
    // what was there before the test.
    EXPECT_EQ(engine.Synth().OpenPort(0, port), midi_result::Ok) << engine.LastError();
}

// A font named through the variable is binding: if it is missing, the open fails instead of
// falling back to another font. The error names both the path and the variable, so the user can
// tell which setting to change.
TEST(SoundEngine, NamedSoundFontThatIsMissingIsAnError) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    ScopedEnv font("LYRABELL_SOUNDFONT", "/nonexistent/Piano.sf2");
    SoundEngine engine;
    std::unique_ptr<MidiPort> port;
    EXPECT_EQ(engine.Synth().OpenPort(0, port), midi_result::NoDriver);
    EXPECT_NE(engine.LastError().find("/nonexistent/Piano.sf2"), std::string::npos);
    EXPECT_NE(engine.LastError().find("LYRABELL_SOUNDFONT"), std::string::npos);
}

TEST(SoundFontLookup, PrefersTheFullerFontAndListsFoldersWhenNoneIsFound) {
    QTemporaryDir a, b;
    SoundFontSearch search;
    search.folders = {a.path().toStdString(), b.path().toStdString()};
    search.names = {"FluidR3_GM.sf2", "TimGM6mb.sf2"};
    SoundFontLookup none = FindSoundFont(search);
    EXPECT_TRUE(none.path.empty());
    EXPECT_NE(none.error.find(search.folders[0]), std::string::npos) << none.error;
    EXPECT_NE(none.error.find(search.folders[1]), std::string::npos) << none.error;
    EXPECT_NE(none.error.find("TimGM6mb.sf2"), std::string::npos) << none.error;

    // The files stay empty, so the lookup can't depend on their content. ASSERT_TRUE returns from
    // the lambda only, which is why the lambda must return nothing.
    auto touch = [](const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    touch(a.filePath("TimGM6mb.sf2"));
    EXPECT_EQ(FindSoundFont(search).path, a.filePath("TimGM6mb.sf2").toStdString());
    touch(b.filePath("FluidR3_GM.sf2"));  // a later folder, but the preferred name
    EXPECT_EQ(FindSoundFont(search).path, b.filePath("FluidR3_GM.sf2").toStdString());

    // Both listed fonts exist by now, yet a missing override still gives an error and no path.
    // Once its file exists, it wins over both.
    search.overridePath = a.filePath("Mine.sf2").toStdString();
    SoundFontLookup missing = FindSoundFont(search);
    EXPECT_TRUE(missing.path.empty());
    EXPECT_NE(missing.error.find(search.overridePath), std::string::npos);
    touch(a.filePath("Mine.sf2"));
    EXPECT_EQ(FindSoundFont(search).path, search.overridePath);
}

// HOME is replaced so that the user's folder has a known path. The folders are compared in full
// and in order, but of the names only the first, preferred one.
TEST(SoundFontLookup, StandardSearchCoversTheSystemAndUserFolders) {
    ScopedEnv home("HOME", "/home/someone");
    SoundFontSearch s = SoundFontSearch::Standard();
    const std::vector<std::string> expected = {"/usr/share/sounds/sf2", "/usr/share/soundfonts",
                                               "/home/someone/.local/share/sounds/sf2"};
    EXPECT_EQ(s.folders, expected);
    EXPECT_EQ(s.names.front(), "FluidR3_GM.sf2");
}

}  // namespace
}  // namespace lyrabell
