// The start-up's open failure as the program shows it: the Yes/No box with its exact text
// through the message-box seam, on both platform answers and with both buttons.
#include <gtest/gtest.h>

#include <QAction>
#include <QWidget>

#include "app/AppFixture.h"
#include "song/widgets/PianoWindow.h"
#include "sound/OutputSelection.h"
#include "sound/widgets/SettingsWindow.h"

namespace lyrabell::test {
namespace {

TEST(StartUp, OpenFailureBoxOnBothPlatformsWithBothAnswers) {
    const std::string head =
        "yesno [Lyrabell] Couldn't open MIDI, Return Code 4, the devices may be in use, not working, or "
        "not present. Click YES to view Control Panel, Multimedia, MIDI settings, click NO to ";
    const std::string speakerSuffix = "continue, using internal PC speaker for melody only.";
    const std::string endSuffix = "end program.";
    const std::string panel = "run rundll32.exe shell32.dll,Control_RunDLL mmsys.cpl,,2";
    struct Case {
        int platform;
        bool yes;
        std::vector<std::string> lines;  // boxes, started programs, the immediate end
    } cases[] = {
        {1, true, {head + speakerSuffix, panel, "end"}},
        {1, false, {head + speakerSuffix}},
        {2, true, {head + endSuffix, panel, "end"}},
        {2, false, {head + endSuffix, "end"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "platform " << c.platform << (c.yes ? ", Yes" : ", No"));
        PlatformAnswer platform(c.platform);
        ScriptedApp s;
        s.recorder->FailOpen(0, midi_result::Allocated);
        s.log.answerYes = c.yes;
        testing::internal::CaptureStderr();
        s.app->Start();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("built-in synthesizer: result 4 (the device is in use)"), std::string::npos) << err;
        EXPECT_EQ(s.log.lines, c.lines);
        EXPECT_EQ(s.app->State().MidiOut, 0u);
        const bool goesOn = c.platform == 1 && !c.yes;
        EXPECT_EQ(s.app->Ended(), !goesOn);
        // An immediate end comes before the main window would show.
        EXPECT_EQ(s.app->Piano().isVisible(), goesOn);
        if (!goesOn) continue;

        // No on the speaker family: the program goes on with the speaker.
        EXPECT_EQ(s.app->State().UsePcSpeaker, kTrue);
        SettingsWindow& settings = s.app->SettingsWin();
        EXPECT_TRUE(settings.MenuAction("Internal")->isChecked());
        EXPECT_FALSE(settings.MenuAction("All")->isChecked());
        EXPECT_FALSE(settings.MenuAction("midi_devices")->isVisible());
        EXPECT_FALSE(settings.MenuAction("SysExOption")->isVisible());
        EXPECT_FALSE(settings.Control("List1")->isEnabled());
        settings.MenuAction("All")->trigger();
        EXPECT_EQ(s.log.lines.back(),
                  "ok [Speaker Error] MIDI test failed, only the internal PC speaker is available if it exists.");
        EXPECT_EQ(s.app->State().UsePcSpeaker, kTrue);
    }
}

}  // namespace
}  // namespace lyrabell::test
