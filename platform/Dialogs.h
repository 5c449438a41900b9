#pragma once
// Narrow interfaces to the desktop's dialogs and to starting programs. The program's
// windows and logic only ever see these; the Qt implementations live in platform/widgets.

#include <optional>
#include <string>
#include <vector>

namespace lyrabell {

struct FileDialogRequest {
    std::string InitialFolder;
    std::string Filter;  // "Description (*.ext)|*.ext|" pairs
    std::string Title;
};

class FileDialog {
public:
    virtual ~FileDialog() = default;
    // The chosen full path, or an empty text when cancelled.
    virtual std::string OpenFile(const FileDialogRequest& request) = 0;
};

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual void Ok(const std::string& text, const std::string& caption) = 0;
    // True for Yes. Yes is the default button.
    virtual bool YesNo(const std::string& text, const std::string& caption) = 0;
};

class InputBox {
public:
    virtual ~InputBox() = default;
    // The answer, or nothing when cancelled.
    virtual std::optional<std::string> Ask(const std::string& prompt, const std::string& title,
                                           const std::string& preset) = 0;
};

class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;
    // Starts argv[0] with the rest as its arguments, without a shell and without waiting.
    // False when it could not be started.
    virtual bool Start(const std::vector<std::string>& argv) = 0;
};

}  // namespace lyrabell
