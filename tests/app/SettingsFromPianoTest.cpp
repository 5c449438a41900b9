// The settings window joined to the main window and the song logic, on Qt's offscreen
// platform: the MIDI label shows it, Set Song Key shows the transpose dialog, the Tempo
// menu holds and restarts a playing song, the Speaker menu moves it between the MIDI and
// the speaker sequencers. Clicks on the main window's labels go through the window system.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

#include "app/AppFixture.h"
#include "app/widgets/ClassicLook.h"
#include "platform/Timer.h"
#include "song/SongPlayer.h"
#include "song/widgets/KeySetDialog.h"
#include "song/widgets/PianoWindow.h"
#include "song/widgets/TransportLabels.h"
#include "sound/widgets/SettingsWindow.h"

namespace lyrabell::test {
namespace {

// 400 steps at 40 ms, a note on every step: long enough for every test here.
std::string LongSong() {
    std::string text = "[0]\r\nTitle=Long\r\nKey=F\r\nTempo=40\r\nLines=1\r\nLength=400\r\n"
                       "[Words]\r\n1=la\r\n";
    for (int step = 1; step <= 400; ++step)
        text += "[" + std::to_string(step) + "]\r\n1=" + std::to_string(60 + step % 12) +
                "\r\nM=" + std::to_string(60 + step % 12) + "\r\n";
    return text;
}

class SettingsFromPiano : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        const QString path = QDir(m_dir.path()).filePath(QStringLiteral("Long.ppr"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(LongSong().c_str());
        file.close();
        m_song = path.toStdString();
        m_s.app->Start();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Piano()));
    }

    App& A() { return *m_s.app; }
    PianoWindow& Piano() { return A().Piano(); }
    SettingsWindow& Settings() { return A().SettingsWin(); }
    PlaybackTimers& Timers() { return A().Song().Timers(); }

    void Click(TransportLabel label) {
        const QPoint at = Piano().Labels().Label(label)->geometry().center();
        QTest::mouseClick(Piano().windowHandle(), Qt::LeftButton, {}, at);
    }
    void OpenSong() {
        m_s.files->answers = {m_song};
        Click(TransportLabel::Opener);
        ASSERT_EQ(A().State().SongFile, m_song);
    }
    // Waits until CurrentStep has moved on by at least steps.
    bool WaitForSteps(int steps, int timeoutMs = 3000) {
        const int from = A().State().CurrentStep;
        QElapsedTimer clock;
        clock.start();
        while (A().State().CurrentStep < from + steps && clock.elapsed() < timeoutMs) QTest::qWait(5);
        return A().State().CurrentStep >= from + steps;
    }
    std::string Running() {
        std::string on;
        for (Timer* timer : {&Timers().Rythm, &Timers().Melody, &Timers().SpkRythm, &Timers().PCSpk})
            if (timer->Enabled()) on += (on.empty() ? "" : " ") + timer->Name();
        return on;
    }

    QTemporaryDir m_dir;
    std::string m_song;
    ScriptedApp m_s;
};

TEST_F(SettingsFromPiano, MidiLabelShowsTheSettingsWithTheFocusOnClose) {
    ASSERT_FALSE(Settings().isVisible());
    Click(TransportLabel::Key);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Settings()));
    EXPECT_TRUE(Settings().isVisible());
    EXPECT_FALSE(Settings().isModal());
    EXPECT_TRUE(Settings().Control("Close")->hasFocus());
    // Hiding keeps the window; the label shows it again, the focus back on Close.
    QTest::mouseClick(Settings().Control("Close"), Qt::LeftButton);
    EXPECT_FALSE(Settings().isVisible());
    // The offscreen platform has no window manager to give the main window the focus back.
    Piano().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Piano()));
    Click(TransportLabel::Key);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Settings()));
    EXPECT_TRUE(Settings().Control("Close")->hasFocus());
}

TEST_F(SettingsFromPiano, SetSongKeyShowsTheKeySetDialogOfTheOpenSong) {
    OpenSong();
    Click(TransportLabel::Key);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Settings()));
    QTest::mouseClick(Settings().Control("SetKey"), Qt::LeftButton);
    KeySetDialog* dialog = A().KeySet().Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->OldKey()->text(), QStringLiteral("Original Key is F"));
    dialog->KeyScroll()->setValue(-2);
    QTest::mouseClick(dialog->KeyOk(), Qt::LeftButton);
    EXPECT_EQ(A().State().Transpose, -2);
    EXPECT_FALSE(dialog->isVisible());
    // The Settings menu's entry shows the same dialog again, as it was.
    Settings().MenuAction("showkey")->trigger();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->ScrollValue(), -2);
}

TEST_F(SettingsFromPiano, FasterDuringPlayHoldsTheSongASecondAndGoesOnFaster) {
    OpenSong();
    Click(TransportLabel::Play);
    ASSERT_TRUE(WaitForSteps(2));
    EXPECT_EQ(Timers().Rythm.Interval(), 40);

    Settings().MenuAction("Faster")->trigger();
    EXPECT_EQ(Running(), "");
    EXPECT_TRUE(Timers().Change.Enabled());
    EXPECT_EQ(A().State().TempoAdjust, -15);
    EXPECT_TRUE(Settings().MenuAction("Faster")->isChecked());
    EXPECT_FALSE(Settings().MenuAction("Slower")->isChecked());
    const int held = A().State().CurrentStep;
    QTest::qWait(500);
    EXPECT_EQ(A().State().CurrentStep, held);  // nothing plays during the hold

    QElapsedTimer clock;
    clock.start();
    while (!Timers().Rythm.Enabled() && clock.elapsed() < 3000) QTest::qWait(5);
    EXPECT_EQ(Running(), "Rythm");
    EXPECT_EQ(Timers().Rythm.Interval(), 25);
    EXPECT_FALSE(Timers().Change.Enabled());
    ASSERT_TRUE(WaitForSteps(2));

    // The other item takes the check mark.
    Settings().MenuAction("Slower")->trigger();
    EXPECT_FALSE(Settings().MenuAction("Faster")->isChecked());
    EXPECT_TRUE(Settings().MenuAction("Slower")->isChecked());
    EXPECT_EQ(A().State().TempoAdjust, 0);
}

// The Speaker menu with PLAY, with MELODY and with nothing playing: only which sequencer
// runs changes, and the song goes on from its step.
TEST_F(SettingsFromPiano, SpeakerMenuMovesThePlayingSongBetweenOutputs) {
    struct Case {
        TransportLabel start;  // Opener: nothing plays
        const char* midi;
        const char* speaker;
    } cases[] = {
        {TransportLabel::Play, "Rythm", "SpkRythm"},
        {TransportLabel::Tune, "Melody", "PCSpk"},
        {TransportLabel::Opener, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.midi);
        Click(TransportLabel::Stopper);
        OpenSong();
        if (c.start != TransportLabel::Opener) {
            Click(c.start);
            ASSERT_TRUE(WaitForSteps(2));
        }
        ASSERT_EQ(Running(), c.midi);
        m_s.speaker->Clear();
        m_s.recorder->Clear();

        Settings().MenuAction("Internal")->trigger();
        EXPECT_EQ(Running(), c.speaker);
        EXPECT_EQ(A().State().UsePcSpeaker, kTrue);
        EXPECT_TRUE(Settings().MenuAction("Internal")->isChecked());
        EXPECT_FALSE(Settings().MenuAction("All")->isChecked());
        EXPECT_FALSE(Settings().Control("List1")->isEnabled());
        // The MIDI notes stop: a note-off for every note of the current channel.
        EXPECT_EQ(m_s.recorder->HexMessages(0).size(), 99u);
        if (*c.speaker) {
            const int step = A().State().CurrentStep;
            ASSERT_TRUE(WaitForSteps(3));
            EXPECT_GT(A().State().CurrentStep, step);
            EXPECT_GT(m_s.speaker->Count(FakeSpeaker::Kind::On) + m_s.speaker->Count(FakeSpeaker::Kind::Beep), 0)
                << m_s.speaker->Transcript();
        }

        m_s.speaker->Clear();
        Settings().MenuAction("All")->trigger();
        EXPECT_EQ(Running(), c.midi);
        EXPECT_EQ(A().State().UsePcSpeaker, kFalse);
        EXPECT_TRUE(Settings().MenuAction("All")->isChecked());
        EXPECT_TRUE(Settings().Control("List1")->isEnabled());
        ASSERT_FALSE(m_s.speaker->Calls().empty());
        EXPECT_EQ(m_s.speaker->Calls().front().What, FakeSpeaker::Kind::Off);
    }
}

double Luminance(const QColor& c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// With the program's palette the transport labels read on the main window's face: enabled
// (highlighted-text colour, and window text under the mouse) and disabled (greyed) alike.
// The look is set before the windows are made, as the program does.
TEST(ClassicLook, TransportLabelsReadOnTheMainWindowsFace) {
    const QPalette saved = QApplication::palette();
    ApplyClassicLook();
    {
        ScriptedApp s;
        s.app->Start();
        PianoWindow& piano = s.app->Piano();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&piano));
        const QColor face = piano.palette().color(QPalette::Active, piano.backgroundRole());
        const QLabel* open = piano.Labels().Label(TransportLabel::Opener);
        const QLabel* play = piano.Labels().Label(TransportLabel::Play);
        ASSERT_TRUE(open->isEnabled());
        ASSERT_FALSE(play->isEnabled());
        const QColor enabled = open->palette().color(QPalette::Active, QPalette::WindowText);
        const QColor hovered = QApplication::palette().color(QPalette::Active, QPalette::WindowText);
        const QColor disabled = play->palette().color(QPalette::Disabled, QPalette::WindowText);
        EXPECT_GE(Contrast(enabled, face), 2.2) << enabled.name().toStdString() << " on " << face.name().toStdString();
        EXPECT_GE(Contrast(hovered, face), 7.0);
        EXPECT_GE(Contrast(disabled, face), 2.2) << disabled.name().toStdString();
        // Greyed reads as different from both enabled colours.
        EXPECT_GE(Contrast(disabled, enabled), 3.0);
        EXPECT_GE(Contrast(disabled, hovered), 3.0);
        // The keys stay white, the lyric box on the menu colour.
        EXPECT_EQ(QApplication::palette().color(QPalette::Base), QColor(Qt::white));
    }
    QApplication::setPalette(saved);
}

}  // namespace
}  // namespace lyrabell::test
