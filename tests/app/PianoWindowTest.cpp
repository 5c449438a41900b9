// The program as wired by App, on Qt's offscreen platform, sounding into a recording port:
// start-up, the main window, EXIT, and playing its keys with the mouse. Mouse events go through
// the window system, so Qt's implicit grab decides which key gets the release.
#define QTEST_QPA_MOUSE_HANDLING
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <cstdlib>
#include <memory>

#include "app/AppFixture.h"
#include "keyboard/widgets/PianoKeys.h"
#include "platform/MidiSystem.h"
#include "song/widgets/PianoWindow.h"
#include "song/widgets/TransportLabels.h"
#include "sound/SoundSettings.h"
#include "sound/widgets/SettingsWindow.h"

namespace lyrabell::test {
namespace {

class PianoWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_recorder = m_scripted.recorder;
        m_speaker = m_scripted.speaker;
        m_app = m_scripted.app.get();
    }

    void StartAndShow() {
        m_app->Start();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_app->Piano()));
        m_recorder->Clear();
        m_speaker->Clear();
    }

    PianoKey* KeyWidget(const char* name) {
        auto* key = m_app->Piano().findChild<PianoKey*>(QString::fromLatin1(name));
        EXPECT_NE(key, nullptr) << name;
        return key;
    }

    std::vector<std::string> Sent() const { return m_recorder->HexMessages(0); }

    ScriptedApp m_scripted;
    RecordingMidiBackend* m_recorder = nullptr;
    FakeSpeaker* m_speaker = nullptr;
    App* m_app = nullptr;
};

TEST_F(PianoWindowTest, StartUpOpensTheSynthSendsProgramZeroAndShowsAFullScreenPiano) {
    m_app->Start();
    const ProgramState& state = m_app->State();
    EXPECT_EQ(state.MidiResult, midi_result::Ok);
    EXPECT_EQ(state.MidiDeviceId, kBuiltInSynthId);
    EXPECT_NE(state.MidiOut, 0u);
    EXPECT_EQ(state.MidiChannel, 0);
    EXPECT_EQ(Sent(), std::vector<std::string>{"C0 00"});
    EXPECT_EQ(state.TestKeyBase, 60);
    EXPECT_EQ(state.UsePcSpeaker, kFalse);
    // The settings window exists, hidden, its Devices menu filled by the start-up.
    SettingsWindow& settings = m_app->SettingsWin();
    EXPECT_FALSE(settings.isVisible());
    EXPECT_EQ(settings.MenuAction("device(0)")->text(), "MIDI Mapper");
    EXPECT_TRUE(settings.MenuAction("device(0)")->isChecked());
    EXPECT_EQ(settings.MenuAction("device(1)")->text(), "Port A");
    EXPECT_FALSE(settings.MenuAction("device(2)")->isVisible());
    EXPECT_TRUE(settings.MenuAction("All")->isChecked());

    PianoWindow& piano = m_app->Piano();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&piano));
    EXPECT_EQ(piano.objectName(), "Piano");
    EXPECT_TRUE(piano.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(piano.geometry(), QGuiApplication::primaryScreen()->geometry());
    EXPECT_FALSE(piano.windowIcon().isNull());

    // Qt's offscreen screen is 800 x 800 pixels: 12000 x 12000 twips.
    ASSERT_EQ(piano.size(), QSize(800, 800));
    EXPECT_FLOAT_EQ(state.BlackKeyHeight, 1200.0f);
    PianoKey* white0 = KeyWidget("WhiteKey(0)");
    ASSERT_NE(white0, nullptr);
    EXPECT_EQ(white0->geometry(), QRect(11, 560, 20, 160));  // 168, 8400, 300 x 2400 twips
    int shown = 0;
    for (PianoKey* key : piano.findChildren<PianoKey*>()) shown += key->isVisible() ? 1 : 0;
    EXPECT_EQ(shown, 60);

    // Where a black key overlaps a white key, the black key is the one on top.
    PianoKey* black35 = KeyWidget("BlackKey(35)");
    ASSERT_NE(black35, nullptr);
    const QPoint overlap = white0->geometry().topRight() + QPoint(-1, 5);
    ASSERT_TRUE(black35->geometry().contains(overlap));
    EXPECT_EQ(piano.childAt(overlap), black35);
}

TEST_F(PianoWindowTest, ActivatingThePianoSetsTheVelocityOfLivePlaying) {
    StartAndShow();
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    m_app->State().NoteVelocity = 5;
    m_app->Piano().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_app->Piano()));
    EXPECT_EQ(m_app->State().NoteVelocity, 120);
}

// Press on one key, drag over others, release over another: the pressed key sounds once
// and is silenced once, and nothing else plays.
TEST_F(PianoWindowTest, MouseOnAWhiteKeyPlaysItAndLightsItsBorderWhileHeld) {
    StartAndShow();
    m_app->State().NoteVelocity = 120;
    auto* key = qobject_cast<WhiteKey*>(KeyWidget("WhiteKey(18)"));
    PianoKey* other = KeyWidget("WhiteKey(20)");
    PianoKey* black = KeyWidget("BlackKey(50)");
    ASSERT_TRUE(key && other && black);

    QTest::mousePress(key, Qt::LeftButton);
    EXPECT_EQ(Sent(), std::vector<std::string>{"90 3C 78"});
    EXPECT_EQ(key->BorderStyle(), 1);
    const QImage lit = key->grab().toImage();
    EXPECT_EQ(lit.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(lit.pixelColor(lit.width() / 2, lit.height() - 1), QColor(Qt::black));
    EXPECT_NE(lit.pixelColor(lit.width() / 2, lit.height() / 2), QColor(Qt::black));

    QTest::mouseMove(other);
    QTest::mouseMove(black);
    QTest::mouseRelease(black, Qt::LeftButton);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"90 3C 78", "80 3C 00"}));
    EXPECT_EQ(key->BorderStyle(), 0);
    const QImage normal = key->grab().toImage();
    EXPECT_EQ(normal.pixelColor(0, 0), key->palette().color(QPalette::Base));
}

TEST_F(PianoWindowTest, MouseOnABlackKeyShortensItWhileHeld) {
    StartAndShow();
    PianoKey* key = KeyWidget("BlackKey(35)");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->height(), 80);  // 1200 twips
    QTest::mousePress(key, Qt::RightButton, Qt::ShiftModifier);
    EXPECT_EQ(key->height(), 76);  // 1200 - 60 twips
    QTest::mouseRelease(key, Qt::RightButton, Qt::ShiftModifier);
    EXPECT_EQ(key->height(), 80);
    ASSERT_EQ(Sent().size(), 2u);
    EXPECT_EQ(Sent()[0].substr(0, 5), "90 1E");
    EXPECT_EQ(Sent()[1], "80 1E 00");
}

TEST_F(PianoWindowTest, OnTheSpeakerTheMouseSoundsATone) {
    StartAndShow();
    m_app->State().UsePcSpeaker = kTrue;
    PianoKey* key = KeyWidget("WhiteKey(23)");  // note 69
    ASSERT_NE(key, nullptr);
    QTest::mousePress(key, Qt::LeftButton);
    QTest::mouseRelease(KeyWidget("WhiteKey(0)"), Qt::LeftButton);
    EXPECT_EQ(m_speaker->Transcript(), "On 436; Off");
    EXPECT_TRUE(Sent().empty());
}

// EXIT closes the main window; Escape and Ctrl+Q are keys like any other (computer-keyboard
// playing will use them), so they do not.
TEST_F(PianoWindowTest, ExitClosesThePianoAndEscapeDoesNot) {
    StartAndShow();
    PianoWindow& piano = m_app->Piano();
    piano.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&piano));
    QTest::keyClick(&piano, Qt::Key_Escape);
    QTest::keyClick(&piano, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(piano.isVisible());
    const QPoint exit = piano.Labels().Label(TransportLabel::Exiter)->geometry().center();
    QTest::mouseClick(piano.windowHandle(), Qt::LeftButton, {}, exit);
    EXPECT_FALSE(piano.isVisible());
}

}  // namespace
}  // namespace lyrabell::test

namespace lyrabell::test {
namespace {

// The machine's own outputs: the built-in synthesizer opens on SDL's dummy driver with the
// installed SoundFont; a SoundFont that cannot be read fails with the engine's reason.
class SystemOutputsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("LYRABELL_SOUNDFONT")) m_saved = old, m_hadSaved = true;
    }
    void TearDown() override {
        if (m_hadSaved) setenv("LYRABELL_SOUNDFONT", m_saved.c_str(), 1);
        else unsetenv("LYRABELL_SOUNDFONT");
    }
    std::string m_saved;
    bool m_hadSaved = false;
};

TEST_F(SystemOutputsTest, StartUpOpensTheBuiltInSynthesizer) {
    ScriptedApp s(MakeSystemOutputs());
    s.app->Start();
    EXPECT_EQ(s.app->State().MidiResult, midi_result::Ok);
    EXPECT_NE(s.app->State().MidiOut, 0u);
    EXPECT_TRUE(s.app->Piano().isVisible());
    EXPECT_TRUE(s.log.lines.empty());
}

// The failure box for real: the engine cannot read the SoundFont. Its reason goes to
// stderr, the box shows the code; No on the speaker family goes on with the speaker.
TEST_F(SystemOutputsTest, AnUnreadableSoundFontShowsTheFailureBoxAndTellsWhy) {
    const std::string missing = "/nonexistent/lyrabell-test.sf2";
    setenv("LYRABELL_SOUNDFONT", missing.c_str(), 1);
    PlatformAnswer platform(1);
    ScriptedApp s(MakeSystemOutputs());
    testing::internal::CaptureStderr();
    s.app->Start();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(s.app->State().MidiResult, midi_result::NoDriver);
    EXPECT_EQ(s.app->State().MidiOut, 0u);
    EXPECT_NE(err.find("result 6"), std::string::npos) << err;
    EXPECT_NE(err.find(missing), std::string::npos) << err;
    ASSERT_EQ(s.log.lines.size(), 1u);
    EXPECT_EQ(s.log.lines[0].rfind("yesno [Lyrabell] Couldn't open MIDI, Return Code 6, the devices", 0), 0u)
        << s.log.lines[0];
    EXPECT_EQ(s.app->State().UsePcSpeaker, kTrue);
    EXPECT_TRUE(s.app->Piano().isVisible());
}

}  // namespace
}  // namespace lyrabell::test
