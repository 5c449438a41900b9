/*
 * Answers questions about the machine and its files: the reported platform, a scale for the screen
 * width, whether a file opens, and where the songs live. The last takes most of the code:
 * ProgramFolder gathers the candidate folders, Choose picks one by what is in them, and Seed may
 * first fill the user's folder with copies. So asking for the folder can create directories and
 * write files.
 */
#include "platform/Platform.h"

#include "platform/ProgramFolderRules.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace lyrabell {

int16_t WindowsPlatform() {
    const char* v = std::getenv("LYRABELL_PLATFORM");
    if (v) {
        std::string_view s(v);
        if (s == "2") return 2;
        if (s == "3") return 3;
    }
    return 1;
}

float ScreenScaleFactor(float screenWidthTwips) {
    // Exact widths only: the design sizes were made for these four screens, and a width in
    // between keeps the 640-pixel sizes rather than an interpolated factor.
    if (screenWidthTwips == 9600.0f) return 1.0f;
    if (screenWidthTwips == 12000.0f) return 1.25f;
    if (screenWidthTwips == 15360.0f) return 1.6f;
    if (screenWidthTwips == 19200.0f) return 2.0f;
    return 1.0f;
}

bool FileExists(const std::string& path) {
    if (path.empty()) return false;
    // O_NONBLOCK so that a FIFO does not wait for a writer.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    // Opening a directory for reading succeeds, so only its mode tells it from a file.
    bool isFile = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
    if (::close(fd) != 0) return false;
    return isFile;
}

namespace programfolder {
namespace fs = std::filesystem;

// A missing folder gives false. Only the folder's own entries are looked at, not its subfolders.
bool HoldsShippedData(const std::string& folder) {
    std::error_code ec;
    if (fs::is_regular_file(fs::path(folder) / "default", ec)) return true;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() == ".ppr" && it->is_regular_file(ec)) return true;
    }
    return false;
}

// True means the target folder exists, not that each file was copied: an error in copying one
// entry is dropped and the walk goes on.
bool Seed(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::create_directories(to, ec);
    if (!fs::is_directory(to, ec)) return false;
    for (fs::recursive_directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path target = fs::path(to) / fs::relative(it->path(), from, ec);
        if (ec) break;
        std::error_code one;
        if (it->is_directory(one)) {
            // The walk yields a folder before its contents, so the parent of a copied file is
            // created first.
            fs::create_directories(target, one);
        } else if (!fs::exists(target, one)) {
            fs::copy_file(it->path(), target, fs::copy_options::skip_existing, one);
        }
    }
    return true;
}

std::string Choose(const char* home, const std::string& exeDir, const std::string& userDir) {
    if (home && *home) return home;
    const std::string beside = exeDir + "/data";
    if (HoldsShippedData(beside)) return beside;
    std::error_code ec;
    const std::string installed = exeDir + "/../share/lyrabell";
    // One .ppr or default file in the user's folder is enough to stop seeding.
    if (!HoldsShippedData(userDir) && fs::is_directory(installed, ec)) {
        Seed(fs::weakly_canonical(installed, ec).string(), userDir);
    } else {
        fs::create_directories(userDir, ec);
    }
    return userDir;
}

}  // namespace programfolder

std::string ProgramFolder() {
    std::string exeDir;
    // Qt knows the executable's folder only once the application object exists; before that, the
    // /proc link gives it.
    if (QCoreApplication::instance()) {
        exeDir = QCoreApplication::applicationDirPath().toStdString();
    } else {
        std::error_code ec;
        exeDir = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().string();
    }
    const std::string userDir =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString() +
        "/lyrabell";
    return programfolder::Choose(std::getenv("LYRABELL_HOME"), exeDir, userDir);
}

}  // namespace lyrabell
