/*
 * Turns a request for a classic program into desktop command lines and launches the first one that
 * works. Start walks the candidates from DesktopCommands in order, resolves each program name to a
 * path and starts it detached, so it never waits for the program to end. Only when every candidate
 * has failed does it show a message box.
 */
#include "platform/QtProgramStarter.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <algorithm>
#include <cctype>

namespace lyrabell {

namespace {

using CommandLine = std::vector<std::string>;

struct DesktopMapping {
    // Must be written in lower case here, because only the request's name is lowered before the
    // comparison.
    const char* asked;               // argv[0] of the request, any case
    bool passArguments;              // the request's further arguments follow each command
    std::vector<CommandLine> tries;  // in order of preference
};

const std::vector<CommandLine> kSoundSettings = {
    {"pavucontrol"}, {"gnome-control-center", "sound"}, {"kcmshell5", "kcm_pulseaudio"}, {"systemsettings"}};

const std::vector<DesktopMapping>& Mappings() {
    static const std::vector<DesktopMapping> mappings = {
        {"sndvol32.exe", false, {{"pavucontrol"}, {"gnome-control-center", "sound"}}},
        // The multimedia control panel on its MIDI (",,2") or audio (",,0") page.
        {"rundll32.exe", false, kSoundSettings},
        {"notepad.exe", true, {{"gnome-text-editor"}, {"gedit"}, {"kate"}, {"mousepad"}, {"xdg-open"}}},
    };
    return mappings;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

// The whole of argv[0] is compared, so a name with a folder in front matches no entry and is
// returned as given. {"Notepad.EXE", "a.txt"} yields {"gnome-text-editor", "a.txt"}, {"gedit",
// "a.txt"} and so on.
std::vector<CommandLine> DesktopCommands(const CommandLine& argv) {
    if (argv.empty()) return {};
    const std::string asked = Lower(argv[0]);
    for (const DesktopMapping& mapping : Mappings()) {
        if (asked != mapping.asked) continue;
        // A copy, since the table is shared by all calls and must not collect this request's
        // arguments.
        std::vector<CommandLine> out = mapping.tries;
        if (mapping.passArguments)
            for (CommandLine& line : out) line.insert(line.end(), argv.begin() + 1, argv.end());
        return out;
    }
    return {argv};
}

bool QtProgramStarter::Start(const CommandLine& argv) {
    std::string tried;
    for (const CommandLine& line : DesktopCommands(argv)) {
        if (!tried.empty()) tried += ", ";
        tried += line[0];
        const QString path = QStandardPaths::findExecutable(QString::fromStdString(line[0]));
        if (path.isEmpty()) continue;
        QStringList args;
        for (size_t i = 1; i < line.size(); ++i) args << QString::fromStdString(line[i]);
        // A program that is found but fails to launch does not end the search; the next candidate
        // is tried.
        if (QProcess::startDetached(path, args)) return true;
    }
    m_boxes.Ok("Couldn't start " + (tried.empty() ? std::string("the program") : tried) + ".", "Lyrabell");
    return false;
}

}  // namespace lyrabell
