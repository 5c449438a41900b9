/*
 * Checks the platform helpers: the screen scale, the platform number, the file test and the choice
 * of program folder. Tests that need files build them with Put under a QTemporaryDir, which
 * removes them afterwards, and Get reads them back. Tests that need environment variables set them
 * through ScopedEnv, which restores the old values so that no test affects the next.
 */
#include "platform/Platform.h"
#include "platform/ProgramFolderRules.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace lyrabell {
namespace {

namespace fs = std::filesystem;

// Sets (or, with null, unsets) an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        // The old value is copied before the change, because setenv may invalidate the pointer
        // that getenv returned. An empty m_old means the variable was not set, which differs from
        // being set to an empty string.
        if (const char* old = std::getenv(name)) m_old = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        if (m_old) setenv(m_name, m_old->c_str(), 1);
        else unsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* m_name;
    std::optional<std::string> m_old;
};

void Put(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

std::string Get(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// Near misses get no scaling: 12000 twips gives 1.25, but 12001 falls back to 1.0, as do sizes
// between or beyond the listed ones.
TEST(PlatformTest, ScreenScaleFactorComparesExactly) {
    struct Case { float twips; float factor; };
    const Case cases[] = {{9600, 1.0f},  {12000, 1.25f}, {15360, 1.6f}, {19200, 2.0f},
                          {17280, 1.0f}, {12001, 1.0f},  {0, 1.0f},     {38400, 1.0f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(ScreenScaleFactor(c.twips), c.factor) << c.twips;
}

TEST(PlatformTest, WindowsPlatformFollowsEnvironment) {
    struct Case { const char* value; int16_t expected; };
    // Only the exact texts "2" and "3" change the result. Trailing or leading characters, as in
    // "2x" and " 2", give 1, just as an unset variable does.
    const Case cases[] = {{nullptr, 1}, {"1", 1}, {"2", 2},  {"3", 3},
                          {"4", 1},     {"", 1},  {"2x", 1}, {" 2", 1}};
    for (const auto& c : cases) {
        ScopedEnv env("LYRABELL_PLATFORM", c.value);
        EXPECT_EQ(WindowsPlatform(), c.expected) << (c.value ? c.value : "(unset)");
    }
}

TEST(PlatformTest, FileExists) {
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    Put(root / "song.ppr", "[0]\n");
    Put(root / "empty", "");
    EXPECT_TRUE(FileExists((root / "song.ppr").string()));
    EXPECT_TRUE(FileExists((root / "empty").string()));
    EXPECT_FALSE(FileExists((root / "missing.ppr").string()));
    EXPECT_FALSE(FileExists(root.string()));  // a folder is not a file
    EXPECT_FALSE(FileExists(""));
}

TEST(PlatformTest, ProgramFolderFromEnvironment) {
    QTemporaryDir dir;
    ScopedEnv env("LYRABELL_HOME", dir.path().toLocal8Bit().constData());
    EXPECT_EQ(ProgramFolder(), dir.path().toStdString());
}

// The steps share one folder tree and run from one rule to the next, so their order matters. The
// data folder beside the program is created last, because it would win over the user's folder in
// the earlier steps.
TEST(PlatformTest, ProgramFolderChoice) {
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    const fs::path exeDir = root / "prefix/bin";
    const fs::path installed = root / "prefix/share/lyrabell";
    const fs::path user = root / "user/lyrabell";
    Put(installed / "default", "[A]\n1=60\n");
    Put(installed / "KeyMap.ini", "[A]\n1=60\n");
    Put(installed / "Songs/x.ppr", "[0]\n");
    fs::create_directories(exeDir);

    // A given home is returned as it stands, although no such folder was made here.
    EXPECT_EQ(programfolder::Choose("/some/home", exeDir, user), "/some/home");

    // No data beside the program: the user's folder, seeded without replacing the user's file.
    Put(user / "KeyMap.ini", "mine");
    EXPECT_EQ(programfolder::Choose(nullptr, exeDir, user), user.string());
    EXPECT_EQ(Get(user / "KeyMap.ini"), "mine");
    EXPECT_EQ(Get(user / "default"), "[A]\n1=60\n");
    EXPECT_TRUE(fs::exists(user / "Songs/x.ppr"));
    EXPECT_TRUE(programfolder::HoldsShippedData(user));

    // Without any installed data the user's folder is still made, ready for the key map.
    const fs::path bare = root / "bare/lyrabell";
    // An empty home counts as none given, so the choice falls through to the user's folder.
    EXPECT_EQ(programfolder::Choose("", root / "nowhere", bare), bare.string());
    EXPECT_TRUE(fs::is_directory(bare));
    EXPECT_FALSE(programfolder::HoldsShippedData(bare));

    // Shipped data beside the program (a song is marker enough) wins over the user's folder.
    Put(exeDir / "data/Song.ppr", "[0]\n");
    EXPECT_EQ(programfolder::Choose(nullptr, exeDir, user), (exeDir / "data").string());
}

}  // namespace
}  // namespace lyrabell
