// The classic command lines map to this desktop's programs; a program that cannot be
// started gets a short box.
#include <gtest/gtest.h>

#include "platform/QtProgramStarter.h"
#include "sound/SettingsFixture.h"

namespace lyrabell::test {
namespace {

using Lines = std::vector<std::vector<std::string>>;

TEST(DesktopCommands, MappingTable) {
    const Lines sound = {{"pavucontrol"}, {"gnome-control-center", "sound"}, {"kcmshell5", "kcm_pulseaudio"}, {"systemsettings"}};
    EXPECT_EQ(DesktopCommands({"rundll32.exe", "shell32.dll,Control_RunDLL", "mmsys.cpl,,2"}), sound);
    EXPECT_EQ(DesktopCommands({"RUNDLL32.EXE", "shell32.dll,Control_RunDLL", "mmsys.cpl,,0"}), sound);
    EXPECT_EQ(DesktopCommands({"Sndvol32.exe"}), (Lines{{"pavucontrol"}, {"gnome-control-center", "sound"}}));
    EXPECT_EQ(DesktopCommands({"Notepad.exe", "/x/ReadMe.txt"}).back(), (std::vector<std::string>{"xdg-open", "/x/ReadMe.txt"}));
    EXPECT_EQ(DesktopCommands({"true", "a b"}), (Lines{{"true", "a b"}}));
}

TEST(QtProgramStarter, StartsWithoutAShellAndReportsFailure) {
    Log log;
    ScriptedBoxes boxes(log);
    QtProgramStarter starter(boxes);
    EXPECT_TRUE(starter.Start({"true", "; rm -rf /"}));  // the argument is only an argument
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(starter.Start({"lyrabell-no-such-program"}));
    EXPECT_EQ(log, Log{"box ok [Lyrabell] Couldn't start lyrabell-no-such-program."});
}

}  // namespace
}  // namespace lyrabell::test
