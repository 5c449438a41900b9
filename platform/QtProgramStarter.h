#pragma once
// Starting other programs without a shell and without waiting. The program asks for the
// classic command lines (the volume control, the multimedia control panel, the text
// editor); each maps to what this desktop offers, tried in order until one is found on
// PATH:
//
//   asked for                              started (first found)
//   "Sndvol32.exe"                         pavucontrol | gnome-control-center sound
//   "rundll32.exe" ... "mmsys.cpl,,N"      pavucontrol | gnome-control-center sound |
//                                          kcmshell5 kcm_pulseaudio | systemsettings
//   "Notepad.exe" FILE                     gnome-text-editor | gedit | kate | mousepad |
//                                          xdg-open, each with FILE
//   anything else                          as given
//
// Program names compare without regard to case. A program that cannot be started gets a
// short message box naming what was tried.

#include <functional>
#include <string>
#include <vector>

#include "platform/Dialogs.h"

namespace lyrabell {

// The command lines to try for a request, in order.
std::vector<std::vector<std::string>> DesktopCommands(const std::vector<std::string>& argv);

class QtProgramStarter : public ProgramStarter {
public:
    explicit QtProgramStarter(MessageBoxes& boxes) : m_boxes(boxes) {}
    bool Start(const std::vector<std::string>& argv) override;

private:
    MessageBoxes& m_boxes;
};

}  // namespace lyrabell
