// The real settings window on the offscreen platform: controls at their places, menus in
// their order, and user actions reaching the logic.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "sound/SettingsFixture.h"
#include "sound/widgets/SettingsWindow.h"

namespace lyrabell::test {
namespace {

class SettingsWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<SettingsWindow>(SettingsHandlers{rig.settings, rig.resets, rig.output});
        rig.output.Load();
        // Take hands over the log and empties it, so what start-up sent does not count in the
        // tests' exact comparisons.
        rig.Take();
        window->ShowFromMidiLabel();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // A miss is recorded as a failure but null is still returned, so a caller that must stop there
    // asserts for itself.
    QWidget* C(const char* name) {
        QWidget* w = window->Control(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Declared before the window so that it is destroyed after it; the window is given handlers
    // made from the rig's objects.
    SettingsRig rig;
    std::unique_ptr<SettingsWindow> window;
};

TEST_F(SettingsWindowTest, ControlsAtTheirPlacesInTwips) {
    struct { const char* name; int left, top, width, height; } cases[] = {
        {"List1", 120, 15, 7215, 1620},     {"vol", 120, 2160, 255, 1935},      {"Modulation", 600, 2160, 255, 1935},
        {"Bend", 1080, 2160, 255, 1935},    {"Reverb", 1560, 2160, 255, 1935},  {"Chorus", 2040, 2160, 255, 1935},
        {"Label6", 3120, 1755, 2760, 225},  {"Key(0)", 2790, 1995, 465, 2175},  {"Key(1)", 3120, 1980, 315, 1185},
        {"Key(11)", 5760, 1995, 465, 2175}, {"Key(10)", 5595, 1980, 315, 1185}, {"ShowMap", 6390, 2010, 945, 450},
        {"VolSet", 6390, 2460, 945, 435},   {"SetKey", 6390, 2895, 945, 420},   {"Reset", 6390, 3315, 945, 420},
        {"Close", 6390, 3735, 945, 405},
    };
    // Fifteen twips make a pixel, and adding 7 rounds to the nearest: 7215 gives 481, and 1175
    // gives 78.
    auto px = [](int twips) { return (twips + 7) / 15; };
    for (const auto& c : cases) {
        QWidget* w = C(c.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->geometry(), QRect(px(c.left), px(c.top), px(c.width), px(c.height))) << c.name;
    }
    EXPECT_EQ(window->centralWidget()->size(), QSize(498, 281));
    EXPECT_EQ(window->windowTitle(), "MIDI Settings and Song Key Selection");
    EXPECT_EQ(static_cast<QPushButton*>(C("ShowMap"))->text(), "Keyboard Map");
    EXPECT_EQ(static_cast<QLabel*>(C("Label3"))->text(), "Pitch");
    EXPECT_EQ(C("Label1")->pos(), QPoint(8, 128));
    auto* list = static_cast<QListWidget*>(C("List1"));
    ASSERT_EQ(list->count(), 128);
    // Rows count from 0 and match the program number sent, so row 40 is program 0x28.
    EXPECT_EQ(list->item(40)->text(), "Violin");
    EXPECT_EQ(list->currentRow(), 0);
    // Black keys lie above the white keys.
    EXPECT_EQ(window->centralWidget()->childAt(C("Key(1)")->geometry().center()), C("Key(1)"));
    EXPECT_TRUE(C("Close")->hasFocus());
}

TEST_F(SettingsWindowTest, MenuBarInOrderWithChannelsHidden) {
    QStringList shown;
    for (QAction* action : window->menuBar()->actions())
        if (action->isVisible()) shown << action->text();
    EXPECT_EQ(shown, (QStringList{"Devices", "Speaker", "Test Range", "Reset MIDI", "Settings", "Tempo", "Help"}));
    EXPECT_EQ(window->MenuAction("device(0)")->text(), "MIDI Mapper");
    EXPECT_TRUE(window->MenuAction("device(0)")->isChecked());
    // Entries exist beyond the devices on offer and are hidden, not absent, so MenuAction still
    // finds them.
    EXPECT_TRUE(window->MenuAction("device(3)")->isVisible());
    EXPECT_FALSE(window->MenuAction("device(4)")->isVisible());
    EXPECT_TRUE(window->MenuAction("All")->isChecked());

    window->MenuAction("Internal")->trigger();
    EXPECT_TRUE(window->MenuAction("Internal")->isChecked());
    EXPECT_FALSE(window->MenuAction("All")->isChecked());
    EXPECT_FALSE(window->MenuAction("midi_devices")->isVisible());
    EXPECT_FALSE(window->MenuAction("SysExOption")->isVisible());
    EXPECT_FALSE(C("List1")->isEnabled());
    // Choosing the checked entry again keeps its mark.
    window->MenuAction("Internal")->trigger();
    // A plain checkable QAction would switch off at a second trigger, so this guards against the
    // mark being lost.
    EXPECT_TRUE(window->MenuAction("Internal")->isChecked());
}

TEST_F(SettingsWindowTest, ListClickSendsTheProgramChangeOnce) {
    auto* list = static_cast<QListWidget*>(C("List1"));
    // The rectangle is in viewport coordinates and row 40 may lie outside the visible part.
    // Scrolling moves it, so it has to be asked for again before the click.
    QRect rect = list->visualItemRect(list->item(40));
    if (!list->viewport()->rect().contains(rect.center())) {
        list->scrollToItem(list->item(40));
        rect = list->visualItemRect(list->item(40));
    }
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    // C0 is a program change on the first channel. The exact comparison also fails if one click
    // were sent twice, say for both the click and the row change.
    EXPECT_EQ(rig.Take(), Log{"Synth: C0 28"});
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(rig.Take(), Log{"Synth: C0 29"});
}

TEST_F(SettingsWindowTest, BarsFromTheKeyboardAndFromCode) {
    auto* bend = static_cast<QScrollBar*>(C("Bend"));
    bend->setFocus();
    QTest::keyClick(bend, Qt::Key_Up);
    // The last byte is the bar's position: its middle, 64, goes out as 40, and one step up as 41.
    EXPECT_EQ(rig.Take(), Log{"Synth: E0 00 41"});
    EXPECT_TRUE(window->isVisible());  // arrows move the bar and do not hide the window
    // The reset comes from code, not from the user. It moves the bar, and that move must not send
    // the bend a second time, hence the count of one; other messages in the log are left out of
    // account.
    rig.resets.ResetEntryChosen(0);
    EXPECT_EQ(bend->value(), 64);
    Log log = rig.Take();
    EXPECT_EQ(std::count(log.begin(), log.end(), "Synth: E0 00 40"), 1);
}

TEST_F(SettingsWindowTest, TestKeyPressedLook) {
    auto* key = static_cast<QLabel*>(C("Key(1)"));
    QTest::mousePress(key, Qt::LeftButton);
    EXPECT_EQ(key->frameShape(), QFrame::Box);
    EXPECT_EQ(key->height(), 78);  // 1175 twips
    QTest::mouseRelease(key, Qt::LeftButton);
    EXPECT_EQ(key->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(key->height(), 79);  // 1185 twips
    // 3D is note 61, one above middle C. The press sends note on at full velocity and the release
    // sends note off, in that order.
    EXPECT_EQ(rig.Take(), (Log{"Synth: 90 3D 7F", "Synth: 80 3D 00"}));
}

TEST_F(SettingsWindowTest, CharacterKeyAndCloseBoxHide) {
    QTest::keyClick(C("Close"), Qt::Key_A);
    EXPECT_FALSE(window->isVisible());
    window->ShowFromMidiLabel();
    // close() returns false because the event is refused, yet the window hides. It therefore still
    // exists and can be shown again below.
    EXPECT_FALSE(window->close());  // refused
    EXPECT_FALSE(window->isVisible());
    window->ShowFromMidiLabel();
    QTest::mouseClick(C("Close"), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(SettingsWindowTest, ResetButtonAndStartedPrograms) {
    QTest::mouseClick(C("Reset"), Qt::LeftButton);
    // The order is part of the check: the reset, then the General MIDI system-on message, then the
    // program changes. Dropping or adding one of the three equal changes fails.
    EXPECT_EQ(rig.Take(), (Log{"Synth: reset", "Synth: F0 7E 7F 09 01 F7", "Synth: C0 00", "Synth: C0 00", "Synth: C0 00"}));
    EXPECT_TRUE(window->MenuAction("RstSysEx(0)")->isChecked());
    QTest::mouseClick(C("VolSet"), Qt::LeftButton);
    window->MenuAction("showaudio")->trigger();
    // The log was emptied after the reset, so just these two launches remain, in the order they
    // were asked for.
    EXPECT_EQ(rig.Take(), (Log{"run: Sndvol32.exe", "run: rundll32.exe shell32.dll,Control_RunDLL mmsys.cpl,,0"}));
}

}  // namespace
}  // namespace lyrabell::test
