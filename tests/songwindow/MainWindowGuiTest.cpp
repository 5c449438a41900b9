// The program as App wires it, on Qt's offscreen platform, sounding into a recording port:
// a song opened through a scripted file dialog, played with a click on PLAY to its end.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>

#include "app/widgets/App.h"
#include "fakes/FakeSpeaker.h"
#include "platform/Platform.h"
#include "platform/RecordingMidiBackend.h"
#include "song/SongPlayer.h"
#include "song/widgets/BorderStrips.h"
#include "song/widgets/KeySetDialog.h"
#include "song/widgets/LyricBox.h"
#include "song/widgets/PianoWindow.h"
#include "song/widgets/TransportLabels.h"

namespace lyrabell {
namespace {

// Gives App a built-in synthesiser and a speaker that are plain members of this object, and no
// further ports. App owns the object, so the pointers it receives stay valid as long as it keeps
// the outputs.
class RecordingOutputs : public AppOutputs {
public:
    MidiBackend* BuiltIn() override { return &builtIn; }
    std::vector<MidiBackend*> Ports() override { return {}; }
    Speaker& PcSpeaker() override { return speaker; }

    RecordingMidiBackend builtIn{{"Synth"}};
    FakeSpeaker speaker;
};

// Answers each OPEN with the next path of its list ("" = cancelled) and keeps the requests.
class ScriptedFileDialog : public FileDialog {
public:
    std::string OpenFile(const FileDialogRequest& request) override {
        requests.push_back(request);
        // An OPEN beyond the scripted answers counts as cancelled. The request has been recorded
        // by then, so a test can still see that the dialog was asked for.
        if (answers.empty()) return {};
        std::string answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    std::vector<std::string> answers;
    std::vector<FileDialogRequest> requests;
};

// Six steps at 20 ms; line 1 is sung from step 1, line 2 from step 4.
const char* kShortSong =
    "[0]\r\nTitle=Short\r\nKey=Eb\r\nTempo=20\r\nLines=2\r\nLength=6\r\n"
    "[Words]\r\n1=la la\r\n2=sing on\r\n"
    "[1]\r\n1=160\r\nM=60\r\nL=1\r\n[2]\r\nM=62\r\n[3]\r\n1=64\r\nM=64\r\n"
    "[4]\r\n1=65\r\nM=65\r\nL=2\r\n[5]\r\nM=67\r\n[6]\r\n1=60\r\nM=60\r\n";

// Each test gets a fresh App and a song file in its own temporary directory. The fakes are handed
// over to App, while the fixture keeps plain pointers to them for scripting answers and reading
// what was sent.
class MainWindowGui : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_song = QDir(m_dir.path()).filePath(QStringLiteral("Short.ppr")).toStdString();
        QFile file(QString::fromStdString(m_song));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kShortSong);
        // Closing writes the buffered text to disk, so App reads a complete song when a test opens
        // it.
        file.close();

        auto outputs = std::make_unique<RecordingOutputs>();
        // The address is taken before the move below empties the unique_ptr. The object itself
        // does not move, so the pointer remains good while App holds it.
        m_recorder = &outputs->builtIn;
        auto files = std::make_unique<ScriptedFileDialog>();
        m_files = files.get();
        m_app = std::make_unique<App>(std::move(outputs), std::move(files));
        m_app->Start();
        // Clicks are sent to the native window, so the tests wait until it is on the screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_app->Piano()));
    }

    LyricBox& Words() { return m_app->Piano().Words(); }
    TransportLabels& Labels() { return m_app->Piano().Labels(); }

    // Clicks the window at the label's centre rather than the label itself. Qt then finds the
    // widget under the point as it does for a real mouse, so a disabled or covered label does not
    // get the click by mistake.
    void Click(TransportLabel label) {
        const QPoint at = Labels().Label(label)->geometry().center();
        QTest::mouseClick(m_app->Piano().windowHandle(), Qt::LeftButton, {}, at);
    }

    // The order here is the order of the expected vectors below: OPEN, PLAY, MELODY, PAUSE, RESET,
    // MIDI, EXIT.
    std::vector<bool> Enabled() {
        std::vector<bool> on;
        for (TransportLabel l : {TransportLabel::Opener, TransportLabel::Play, TransportLabel::Tune,
                                 TransportLabel::Pause, TransportLabel::Stopper, TransportLabel::Key,
                                 TransportLabel::Exiter})
            on.push_back(Labels().LabelEnabled(l));
        return on;
    }

    // In MIDI a note-on with velocity 0 means note-off, so messages starting with 90 and ending in
    // 00 are not counted.
    int NoteOns() const {
        const auto sent = m_recorder->HexMessages(0);
        return static_cast<int>(std::count_if(sent.begin(), sent.end(), [](const std::string& m) {
            return m.rfind("90 ", 0) == 0 && m.substr(m.size() - 2) != "00";
        }));
    }

    QTemporaryDir m_dir;
    std::string m_song;
    RecordingMidiBackend* m_recorder = nullptr;
    ScriptedFileDialog* m_files = nullptr;
    // Declared last and so destroyed first: App is gone before the temporary directory with its
    // song is removed.
    std::unique_ptr<App> m_app;
};

TEST_F(MainWindowGui, LaidOutOnTheScreenWithTheIdleTextSelected) {
    // Qt's offscreen screen is 800 x 800 pixels: 12000 twips wide, scale factor 1.25.
    PianoWindow& piano = m_app->Piano();
    ASSERT_EQ(piano.size(), QSize(800, 800));
    // The box starts at 5% of the width and 6% of the height and takes 90% by 45%: 800 gives 40,
    // 48, 720 and 360.
    EXPECT_EQ(Words().geometry(), QRect(40, 48, 720, 360));
    EXPECT_NEAR(Words().font().pointSizeF(), 17.8125, 1e-5);
    // 22 pixels times 1.25 is 27.5, rounded to 28. The font above grows by the same factor, from
    // 14.25 to 17.8125 points.
    EXPECT_EQ(Words().CaretRect().size(), QSize(28, 28));
    EXPECT_EQ(Labels().Label(TransportLabel::Opener)->pos(), QPoint(24, 440));
    EXPECT_EQ(Labels().Label(TransportLabel::Pause)->pos(), QPoint(128, 440));
    EXPECT_EQ(Labels().Label(TransportLabel::Play)->pos(), QPoint(248, 440));
    EXPECT_NEAR(Labels().Label(TransportLabel::Play)->font().pointSizeF(), 22.5, 1e-5);
    EXPECT_EQ(piano.Strips().TopBorder()->geometry(), QRect(0, 0, 800, 48));
    // The side strips' top is 4.5% of the width, not 6% of the height. The two agree at 4:3, but
    // on this square screen the strips start at 36 and the box at 48.
    EXPECT_EQ(piano.Strips().LeftBorder()->geometry(), QRect(0, 36, 40, 360));
    EXPECT_EQ(piano.Strips().RightBorder()->geometry(), QRect(760, 36, 40, 360));

    EXPECT_EQ(Words().Text(), "LYRABELL");
    EXPECT_EQ(Words().textCursor().selectedText(), QStringLiteral("LYRABELL"));
    // Idle state: OPEN, MIDI and EXIT can be used, and the four labels that need a song are off.
    EXPECT_EQ(Enabled(), (std::vector<bool>{true, false, false, false, false, true, true}));
}

TEST_F(MainWindowGui, OpenPlayToTheEndAndTheIdleTextComesBack) {
    m_files->answers = {m_song};
    Click(TransportLabel::Opener);
    ASSERT_EQ(m_files->requests.size(), 1u);
    EXPECT_EQ(m_files->requests[0].InitialFolder, ProgramFolder());
    EXPECT_EQ(m_files->requests[0].Filter, "Player Piano Rolls (*.ppr)|*.ppr|");
    EXPECT_EQ(m_files->requests[0].Title, "Select a Player Piano Roll");
    EXPECT_EQ(Words().Text(), "Short\r\n\r\nla la\r\nsing on\r\n");
    EXPECT_EQ(Words().SelectionStart(), 0);
    EXPECT_EQ(Words().SelectionLength(), 6);  // the title and its CR
    // With a song loaded, OPEN goes off, and PLAY, MELODY and RESET come on. PAUSE waits for
    // playing to start.
    EXPECT_EQ(Enabled(), (std::vector<bool>{false, true, true, false, true, true, true}));

    Click(TransportLabel::Play);
    // Line 0 is empty: line 1 is highlighted at once.
    EXPECT_EQ(Words().textCursor().selectedText(), QStringLiteral("la la") + QChar::ParagraphSeparator);
    EXPECT_EQ(Enabled(), (std::vector<bool>{false, false, false, true, true, true, true}));

    QElapsedTimer clock;
    clock.start();
    bool sawLine2 = false;
    while (Words().Text() != "LYRABELL" && clock.elapsed() < 10000) {
        QTest::qWait(2);
        sawLine2 |= Words().textCursor().selectedText() == QStringLiteral("sing on") + QChar::ParagraphSeparator;
    }
    EXPECT_EQ(Words().Text(), "LYRABELL");
    EXPECT_TRUE(sawLine2);
    EXPECT_EQ(Words().textCursor().selectedText(), QStringLiteral("LYRABELL"));
    EXPECT_EQ(Enabled(), (std::vector<bool>{true, false, false, false, false, true, true}));
    // Each of the six steps has an M note. The check asks for a lower bound, not an exact count.
    EXPECT_GE(NoteOns(), 4);
}

TEST_F(MainWindowGui, CancelledOpenAndTheKeySetWindow) {
    m_files->answers = {""};
    Click(TransportLabel::Opener);
    // A cancelled dialog leaves both the idle text and the labels as they were.
    EXPECT_EQ(Words().Text(), "LYRABELL");
    EXPECT_EQ(Enabled(), (std::vector<bool>{true, false, false, false, false, true, true}));

    m_files->answers = {m_song};
    Click(TransportLabel::Opener);
    m_app->Song().KeySet().ShowKeySet();
    KeySetDialog* dialog = m_app->KeySet().Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->OldKey()->text(), QStringLiteral("Original Key is Eb"));
    // Moving the bar alone is not what is checked: the new value is read from the shared state
    // after OK, which also hides the window.
    dialog->KeyScroll()->setValue(3);
    QTest::mouseClick(dialog->KeyOk(), Qt::LeftButton);
    EXPECT_EQ(m_app->State().Transpose, 3);
    EXPECT_FALSE(dialog->isVisible());

    // The close box destroys the window; the next showing makes it anew.
    m_app->Song().KeySet().ShowKeySet();
    // OK merely hid the dialog, so the same object is shown again.
    ASSERT_EQ(m_app->KeySet().Dialog(), dialog);
    dialog->close();
    // The holder lets go of the dialog as soon as it closes, before Qt has deleted it. Closing
    // leaves the transposition from the earlier OK in place.
    EXPECT_FALSE(m_app->KeySet().Exists());
    EXPECT_EQ(m_app->State().Transpose, 3);
    // Really deletes the closed dialog, so the next showing cannot be leaning on the old object.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_app->Song().KeySet().ShowKeySet();
    ASSERT_NE(m_app->KeySet().Dialog(), nullptr);
    // The new dialog takes its bar position from the stored transposition, not from the destroyed
    // window.
    EXPECT_EQ(m_app->KeySet().Dialog()->ScrollValue(), 3);

    // RESET brings the transposition and the bar back to 0.
    Click(TransportLabel::Stopper);
    EXPECT_EQ(m_app->State().Transpose, 0);
    EXPECT_EQ(m_app->KeySet().Dialog()->ScrollValue(), 0);
    EXPECT_EQ(Words().Text(), "LYRABELL");
}

}  // namespace
}  // namespace lyrabell
