/*
 * Exercises ProfileFiles, a reader and writer of INI-style text, on real files in a temporary
 * folder. The tests lay down raw bytes behind the reader's back, then compare what it returns, or
 * what it leaves on disk, with exact expectations. gtest builds a fresh fixture per test, so a
 * test starts with an empty folder and a reader that has read nothing. Within a test one reader is
 * kept and the order of steps matters: a read before a change fills the cache that the next read
 * must see past.
 */
#include "platform/ProfileFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace lyrabell {
namespace {

// Truncates and refills the same file, so its inode stays and a reader can notice the change from
// size and times alone. Binary mode keeps CR and LF as given, and the stream closes on return,
// before the next read.
void PutBytes(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << bytes;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string GetBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

class ProfileFileTest : public ::testing::Test {
protected:
    std::string Path(const char* name) { return (m_dir.path() + "/" + name).toStdString(); }
    // Calls that leave the name out share one file, so a second such call in a test overwrites the
    // first.
    std::string File(const std::string& bytes, const char* name = "song.ppr") {
        std::string p = Path(name);
        PutBytes(p, bytes);
        return p;
    }
    // Hidden entries are listed too, so a temporary file left behind by a write shows up even
    // under a dotted name.
    QStringList Entries() {
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir m_dir;
    ProfileFiles m_files;
};

TEST_F(ProfileFileTest, ReadingRules) {
    const std::string p = File(
        "; comment\n"
        "# comment=1\n"
        "stray=1\n"
        "[Song]\n"
        "  Title  =  Hello World  \n"
        "quoted=\"  padded \"\n"
        "half=\"a\n"
        "num=12abc\n"
        "neg=-5\n"
        "plus= +7\n"
        "abc=abc\n"
        "empty=\n"
        "big=4000000000\n"
        "small=-4000000000\n"
        "huge=99999999999999999999999\n"
        "sign=-\n"
        ";hidden=3\n"
        "#hidden2=4\n"
        "noequals\n"
        "[ song ] trailing text\n"
        "Title=second\n"
        "extra=9\n"
        "[Other]\n"
        "title=other\n");

    struct TextCase { const char* section; const char* key; const char* expected; };
    // Names match without regard to case or outer blanks. Values are trimmed first, then lose one
    // enclosing pair of quotes, which is how "  padded " keeps its blanks while a lone quote
    // stays. Where a section occurs twice the first match wins: Title stays "Hello World" despite
    // the later "second", yet extra is found in the second block. A key above the first header
    // cannot be reached through the empty section name.
    const TextCase texts[] = {
        {"Song", "Title", "Hello World"},  {"SONG", "tItLe", "Hello World"},
        {" Song ", " Title ", "Hello World"}, {"Song", "quoted", "  padded "},
        {"Song", "half", "\"a"},           {"Song", "empty", ""},
        {"Other", "TITLE", "other"},       {"song", "extra", "9"},  // duplicate section merges
        {"Song", "hidden", "dflt"},        {"Song", "hidden2", "dflt"},
        {"Song", "noequals", "dflt"},      {"", "stray", "dflt"},
        {"Missing", "Title", "dflt"},      {"Song", "Missing", "dflt"},
    };
    for (const auto& c : texts)
        EXPECT_EQ(m_files.ReadText(p, c.section, c.key, "dflt", 100), c.expected)
            << c.section << "/" << c.key;

    struct IntCase { const char* key; int32_t expected; };
    // Leading digits count and the rest is dropped, so 12abc gives 12. A key that is present but
    // has no number gives 0, while a missing one gives the default -1. Values out of range stop at
    // the nearest limit: 4000000000 becomes 2147483647, and a number too long even for 64 bits
    // must not wrap on the way.
    const IntCase ints[] = {
        {"num", 12},           {"neg", -5},           {"plus", 7},
        {"abc", 0},            {"empty", 0},          {"sign", 0},
        {"big", INT32_MAX},    {"small", INT32_MIN},  {"huge", INT32_MAX},
        {"hidden", -1},        {"missing", -1},       {"quoted", 0},
    };
    for (const auto& c : ints) EXPECT_EQ(m_files.ReadInt(p, "Song", c.key, -1), c.expected) << c.key;

    // An empty value still makes a key, but a line without an equals sign does not.
    EXPECT_TRUE(m_files.HasKey(p, "song", "EMPTY"));
    EXPECT_FALSE(m_files.HasKey(p, "song", "noequals"));
    EXPECT_FALSE(m_files.HasKey(p, "nothere", "title"));
    EXPECT_EQ(m_files.ReadInt(Path("absent.ppr"), "Song", "num", -1), -1);
    EXPECT_EQ(m_files.ReadText(Path("absent.ppr"), "0", "Title", "Untitled", 36), "Untitled");
    EXPECT_FALSE(m_files.HasKey(Path("absent.ppr"), "Song", "num"));
}

TEST_F(ProfileFileTest, ReadInt16WrapsModulo65536) {
    const std::string p = File(
        "[0]\na=40000\nb=65536\nc=65535\nd=-32769\ne=32767\nf=-32768\ng=4000000000\nh=123456\n");
    struct Case { const char* key; int16_t expected; };
    // The value is first limited to 32 bits, then its low 16 bits are taken. 40000 - 65536 is
    // -25536, and 123456 - 2 * 65536 is -7616. 4000000000 is limited to 0x7FFFFFFF, whose low half
    // 0xFFFF reads as -1; without the limit it would come out as 10240.
    const Case cases[] = {{"a", -25536}, {"b", 0},      {"c", -1},     {"d", 32767},
                          {"e", 32767},  {"f", -32768}, {"g", -1},     {"h", -7616},
                          {"none", -1}};
    for (const auto& c : cases) EXPECT_EQ(m_files.ReadInt16(p, "0", c.key, -1), c.expected) << c.key;
}

TEST_F(ProfileFileTest, CapacityCountsCharacters) {
    const std::string utf8 = File("[0]\nTitle=Café日本x\n", "utf8.ppr");
    // 0xE9 é, 0x80 €, 0x93/0x94 curly quotes, 0x81 undefined in 1252 (kept as U+0081).
    const std::string cp1252 = File("[0]\nTitle=Caf\xE9 \x80 \x93q\x94\x81\n", "cp1252.ppr");
    const std::string bom = File("\xEF\xBB\xBF[0]\nTitle=é\n", "bom.ppr");
    struct Case { std::string path; const char* def; int capacity; const char* text; int count; };
    // Capacity includes room for a terminator, so at most capacity - 1 characters come back: 6
    // gives the five of "Café日". Characters are counted, not bytes; "Café日本x" is 7 characters in
    // 12 bytes. The default text is cut the same way, "Untitled" at 4 becoming "Unt". Text comes
    // back as UTF-8 whatever the file's encoding.
    const Case cases[] = {
        {utf8, "", 36, "Café日本x", 7},      {utf8, "", 5, "Café", 4},
        {utf8, "", 6, "Café日", 5},          {utf8, "", 2, "C", 1},
        {utf8, "", 1, "", 0},                 {utf8, "", 0, "", 0},
        {cp1252, "", 36, "Café € “q”\u0081", 11}, {cp1252, "", 6, "Café ", 5},
        {cp1252, "", 7, "Café €", 6},         {bom, "", 8, "é", 1},
        {Path("none"), "Untitled", 36, "Untitled", 8}, {Path("none"), "Untitled", 4, "Unt", 3},
        {Path("none"), "ÉÈ", 2, "É", 1},
    };
    for (const auto& c : cases) {
        // A value no case expects, so a path that returns early without setting the count, as with
        // capacity 0, would be caught.
        int count = -99;
        EXPECT_EQ(m_files.ReadText(c.path, "0", "Title", c.def, c.capacity, &count), c.text)
            << c.path << " capacity " << c.capacity;
        EXPECT_EQ(count, c.count) << c.path << " capacity " << c.capacity;
    }
}

TEST_F(ProfileFileTest, GarbageNeverCrashes) {
    // The fixed seed gives the same bytes in every run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::string garbage;
    for (int i = 0; i < 200000; ++i) garbage.push_back(static_cast<char>(rng() & 0xFF));
    // The length is passed because construction from a plain literal would stop at the NUL inside
    // it.
    std::string withNul("[A]\nk=a\0b\n", 10);
    // The newline after the garbage puts [Tail] at the start of its own line; otherwise the header
    // would be part of the last random line.
    const std::string p = File(garbage + "\n[Tail]\nlong=" + std::string(1 << 20, 'x') + "\n" +
                               withNul + std::string("[\n]\n=\n[[[\n\0\0\0", 13));
    EXPECT_EQ(m_files.ReadText(p, "Tail", "long", "", 10), "xxxxxxxxx");
    EXPECT_EQ(m_files.ReadText(p, "A", "k", "", 10), std::string("a\0b", 3));
    EXPECT_EQ(m_files.ReadInt(p, "nothing", "k", -1), -1);
    // A folder where a file is expected reads as missing.
    EXPECT_EQ(m_files.ReadInt(m_dir.path().toStdString(), "A", "k", -1), -1);
}

TEST_F(ProfileFileTest, CacheSeesChangedFile) {
    const std::string p = File("[1]\n1=60\n");
    EXPECT_EQ(m_files.ReadInt(p, "1", "1", -1), 60);
    PutBytes(p, "[1]\n1=640\n");  // other size
    EXPECT_EQ(m_files.ReadInt(p, "1", "1", -1), 640);

    // Same size, rewritten in place; the modification time is moved on explicitly so the
    // check does not rest on the clock having ticked.
    struct stat before {};
    ASSERT_EQ(::stat(p.c_str(), &before), 0);
    PutBytes(p, "[1]\n1=641\n");
    // utimensat takes the access time first and the modification time second, so index 1 is the
    // one to move. Both contents are 10 bytes long, which leaves size no help.
    struct timespec times[2] = {before.st_atim, before.st_mtim};
    times[1].tv_sec += 5;
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
    EXPECT_EQ(m_files.ReadInt(p, "1", "1", -1), 641);

    // Once the file is gone the cached 641 must give way to the default.
    ASSERT_EQ(::unlink(p.c_str()), 0);
    EXPECT_EQ(m_files.ReadInt(p, "1", "1", -1), -1);
}

// The reader remembers the file and the section it read last; switching between files,
// a file replaced by rename, and the cache forgetting everything must all read afresh.
TEST_F(ProfileFileTest, CacheSeesReplacedFileAmongOthers) {
    // Key 1 exists in both sections of a.ppr and again in b.ppr, each with its own value, so an
    // answer taken from the wrong remembered section or file shows as a wrong number.
    const std::string a = File("[1]\n1=60\n[2]\n1=61\n", "a.ppr");
    const std::string b = File("[1]\n1=70\n", "b.ppr");
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(m_files.ReadInt(a, "1", "1", -1), 60);
        EXPECT_EQ(m_files.ReadInt(b, "1", "1", -1), 70);
        EXPECT_EQ(m_files.ReadInt(a, "2", "1", -1), 61);
        // A section that does not exist must not fall back on the one read just before.
        EXPECT_EQ(m_files.ReadInt(a, "3", "1", -1), -1);
        EXPECT_EQ(m_files.ReadInt(a, " 2 ", "1", -1), 61);
    }

    // Replaced by rename with a file of the same size and the same modification time, as a
    // save within the same second can leave it: only the inode and ctime tell.
    struct stat old {};
    ASSERT_EQ(::stat(a.c_str(), &old), 0);
    const std::string tmp = File("[1]\n1=66\n[2]\n1=67\n", "a.tmp");
    // The old file's times are copied onto the replacement before the rename, and both contents
    // are 18 bytes, so neither size nor modification time differs.
    struct timespec times[2] = {old.st_atim, old.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, tmp.c_str(), times, 0), 0);
    ASSERT_EQ(::rename(tmp.c_str(), a.c_str()), 0);
    EXPECT_EQ(m_files.ReadInt(a, "2", "1", -1), 67);
    EXPECT_EQ(m_files.ReadInt(a, "1", "1", -1), 66);
    EXPECT_EQ(m_files.ReadInt(b, "1", "1", -1), 70);

    // Enough other files to make the cache forget all; then back to the first two.
    for (int i = 0; i < 40; ++i) {
        const std::string name = "many" + std::to_string(i) + ".ppr";
        // The file's number is also its value, so mixing up two cached files would fail here.
        const std::string p = File("[1]\n1=" + std::to_string(i) + "\n", name.c_str());
        EXPECT_EQ(m_files.ReadInt(p, "1", "1", -1), i);
    }
    EXPECT_EQ(m_files.ReadInt(a, "1", "1", -1), 66);
    EXPECT_EQ(m_files.ReadInt(b, "1", "1", -1), 70);

    // A write through the same reader, then reads of the file written and of another.
    ASSERT_TRUE(m_files.Write(a, "1", "1", "68"));
    EXPECT_EQ(m_files.ReadInt(a, "1", "1", -1), 68);
    EXPECT_EQ(m_files.ReadInt(b, "1", "1", -1), 70);
    EXPECT_EQ(m_files.ReadInt(a, "2", "1", -1), 67);
}

// Writes, each checked against the whole file's bytes and read back through the same
// (already caching) reader.
TEST_F(ProfileFileTest, SnapshotLooksOnceAndWritesStillShow) {
    const std::string a = File("[1]\n1=60\n", "a.ppr");
    {
        const ProfileFiles::Snapshot tick(m_files);
        EXPECT_EQ(m_files.ReadInt(a, "1", "1", -1), 60);
        // The read above has already looked at the file, so inside the snapshot the old 60 stands
        // although the size on disk has changed.
        PutBytes(a, "[1]\n1=61234\n");  // another program saves the song mid-tick
        EXPECT_EQ(m_files.ReadInt(a, "1", "1", -1), 60);
        {
            // The end of the inner snapshot must not end the outer one; the read after this block
            // still expects 60.
            const ProfileFiles::Snapshot nested(m_files);
            EXPECT_EQ(m_files.ReadInt(a, "1", "1", -1), 60);
        }
        EXPECT_EQ(m_files.ReadInt(a, "1", "1", -1), 60);
        // The write starts from what is on disk, not from the snapshot's older copy. The other
        // program's 61234 therefore survives beside the new key, and the reads below see both.
        ASSERT_TRUE(m_files.Write(a, "1", "2", "7"));  // our own write is seen at once
        EXPECT_EQ(m_files.ReadInt(a, "1", "2", -1), 7);
        EXPECT_EQ(m_files.ReadInt(a, "1", "1", -1), 61234);
    }
    PutBytes(a, "[1]\n1=62\n");
    EXPECT_EQ(m_files.ReadInt(a, "1", "1", -1), 62);
    {
        const ProfileFiles::Snapshot nextTick(m_files);  // the next tick looks again
        // The file changes after the snapshot is taken and 63 is still expected: the look happens
        // at the first read inside it, not at its construction.
        PutBytes(a, "[1]\n1=63\n");
        EXPECT_EQ(m_files.ReadInt(a, "1", "1", -1), 63);
    }
}

TEST_F(ProfileFileTest, WriteKeepsOtherLinesByteForByte) {
    struct Case {
        const char* what;
        std::string before, section, key, text, after;
    };
    // A replacement touches the value alone, leaving the blanks around it. New lines follow the
    // file's own line ending. A key appended to an unfinished last line leaves the file
    // unfinished, while a new section ends with a line break. Text with outer blanks is quoted,
    // since reading would trim them.
    const Case cases[] = {
        {"replace in place, CRLF, spelling and blanks kept",
         "; c\r\n[Song]\r\nTitle = Old  \r\n\r\n[X]\r\na=1", "song", "TITLE", "New",
         "; c\r\n[Song]\r\nTitle = New  \r\n\r\n[X]\r\na=1"},
        {"append after the section's last key, before blank line and comment",
         "[A]\n1=60\n\n; about B\n[B]\n1=1\n", "a", "2", "64",
         "[A]\n1=60\n2=64\n\n; about B\n[B]\n1=1\n"},
        {"append to the last line without final newline", "[A]\n1=60", "A", "2", "64",
         "[A]\n1=60\n2=64"},
        {"append to a section without keys", "[A]\r\n[B]\r\nx=1\r\n", "A", "1", "5",
         "[A]\r\n1=5\r\n[B]\r\nx=1\r\n"},
        {"new section, LF file", "[A]\n1=60\n", "Q", "5", "", "[A]\n1=60\n[Q]\n5=\n"},
        {"new section after missing final newline", "[A]\r\n1=60", "Q", "5", "7",
         "[A]\r\n1=60\r\n[Q]\r\n5=7\r\n"},
        {"key of a duplicate section replaced where it is", "[A]\n1=1\n[B]\n[a]\n2=2\n", "A", "2",
         "9", "[A]\n1=1\n[B]\n[a]\n2=9\n"},
        {"missing key goes to the first duplicate", "[A]\n1=1\n[B]\n[a]\n2=2\n", "A", "3", "3",
         "[A]\n1=1\n3=3\n[B]\n[a]\n2=2\n"},
        {"clearing writes the empty value", "[A]\n1=60\n4=1\n", "A", "1", "", "[A]\n1=\n4=1\n"},
        {"quoted old value replaced whole", "[A]\n1=\"x\"\n", "A", "1", "y", "[A]\n1=y\n"},
        {"blanks at the ends are quoted", "[A]\n", "A", "t", " x ", "[A]\nt=\" x \"\n"},
        {"section with the empty name", "[A]\n1=1\n", "", "1", "5", "[A]\n1=1\n[]\n1=5\n"},
        {"byte-order mark kept", "\xEF\xBB\xBF[A]\n1=1\n", "A", "1", "2",
         "\xEF\xBB\xBF[A]\n1=2\n"},
        {"1252 file gets 1252 text", "[0]\nTitle=Caf\xE9\n", "0", "Key", "é€",
         "[0]\nTitle=Caf\xE9\nKey=\xE9\x80\n"},
        {"UTF-8 file gets UTF-8 text", "[0]\nTitle=Café\n", "0", "Title", "日本",
         "[0]\nTitle=日本\n"},
    };
    for (const auto& c : cases) {
        // The cases share one file name, so the folder must hold a single entry at the end unless
        // a write left something behind.
        const std::string p = File(c.before, "w.ini");
        m_files.ReadInt(p, "A", "1", -1);  // prime the cache with the old contents
        EXPECT_TRUE(m_files.Write(p, c.section, c.key, c.text)) << c.what;
        EXPECT_EQ(GetBytes(p), c.after) << c.what;
        EXPECT_EQ(m_files.ReadText(p, c.section, c.key, "dflt", 100), c.text) << c.what;
    }
    EXPECT_EQ(Entries(), QStringList{"w.ini"});
}

TEST_F(ProfileFileTest, WriteCreatesMissingFileWithCrlf) {
    const std::string p = Path("KeyMap.ini");
    // Reading first makes the reader meet the file as missing; the write must undo whatever it
    // remembers of that. With no line endings to follow, the new file gets CRLF.
    EXPECT_EQ(m_files.ReadInt(p, "A", "5", -1), -1);
    ASSERT_TRUE(m_files.Write(p, "A", "5", "60"));
    EXPECT_EQ(GetBytes(p), "[A]\r\n5=60\r\n");
    EXPECT_EQ(m_files.ReadInt(p, "a", "5", -1), 60);
    ASSERT_TRUE(m_files.Write(p, "A", "5", "62"));
    EXPECT_EQ(GetBytes(p), "[A]\r\n5=62\r\n");
    // Missing folders are not created; the write reports failure.
    EXPECT_FALSE(m_files.Write(Path("no/such/folder/KeyMap.ini"), "A", "5", "60"));
}

TEST_F(ProfileFileTest, WriteRefusesWhatWouldBreakTheLayout) {
    const std::string before = "[A]\n1=1\n";
    const std::string p = File(before);
    struct Case { const char* section; const char* key; const char* text; };
    // Each entry would read back as something else: a line break starts a new line, "a=b" would
    // split at its first equals sign, ";x" would be a comment, and "A]" would close the header
    // early.
    const Case cases[] = {{"A", "1", "2\n[B]"}, {"A", "1", "x\ry"}, {"A", "a=b", "1"},
                          {"A", "", "1"},        {"A", ";x", "1"},   {"A]", "1", "1"},
                          {"A\nB", "1", "1"}};
    for (const auto& c : cases)
        EXPECT_FALSE(m_files.Write(p, c.section, c.key, c.text)) << c.section << "/" << c.key;
    // A 1252 file cannot hold this text: refused rather than mixing encodings.
    const std::string cp = File("[0]\nTitle=Caf\xE9\n", "cp.ppr");
    EXPECT_FALSE(m_files.Write(cp, "0", "Title", "日本"));
    EXPECT_EQ(GetBytes(p), before);
    EXPECT_EQ(GetBytes(cp), "[0]\nTitle=Caf\xE9\n");
}

TEST_F(ProfileFileTest, FailedWriteLeavesOldFileIntact) {
    const std::string before = "[A]\n1=60\n";
    const std::string p = File(before, "KeyMap.ini");
    // This mode is checked again at the end, where a successful write must carry it over.
    ASSERT_EQ(::chmod(p.c_str(), 0640), 0);
    EXPECT_EQ(m_files.ReadInt(p, "A", "1", -1), 60);

    // A file size limit makes the temporary file's write fail part way (root included).
    {
        struct sigaction ignore {}, old {};
        // By default SIGXFSZ ends the process; ignored, the oversized write returns an error
        // instead.
        ignore.sa_handler = SIG_IGN;
        ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &old), 0);
        struct rlimit saved {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        struct rlimit small = saved;
        // The old file's 9 bytes fit within 16, the new 107 do not. Lowering the soft limit alone
        // lets it be raised again without privileges.
        small.rlim_cur = 16;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        // The result is kept and checked after the limit is restored, because a failure message
        // written to a file would meet the same limit.
        const bool ok = m_files.Write(p, "A", "1", std::string(100, '7'));
        ::setrlimit(RLIMIT_FSIZE, &saved);
        ::sigaction(SIGXFSZ, &old, nullptr);
        EXPECT_FALSE(ok);
    }
    EXPECT_EQ(GetBytes(p), before);
    EXPECT_EQ(m_files.ReadInt(p, "A", "1", -1), 60);
    EXPECT_EQ(Entries(), QStringList{"KeyMap.ini"});

    // A folder without write access (not a barrier for root, who skips this half).
    if (::geteuid() != 0) {
        // The file itself stays writable to its owner; what is refused is creating a new file
        // beside it. The mode goes back afterwards so that later writes, and the removal of the
        // folder, can work.
        ASSERT_EQ(::chmod(m_dir.path().toLocal8Bit().constData(), 0555), 0);
        EXPECT_FALSE(m_files.Write(p, "A", "1", "62"));
        ::chmod(m_dir.path().toLocal8Bit().constData(), 0755);
        EXPECT_EQ(GetBytes(p), before);
        EXPECT_EQ(Entries(), QStringList{"KeyMap.ini"});
    }

    // A successful write keeps the file's permissions.
    ASSERT_TRUE(m_files.Write(p, "A", "1", "62"));
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    // The mask drops the file type bits and keeps the permission bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(m_files.ReadInt(p, "A", "1", -1), 62);
    EXPECT_EQ(Entries(), QStringList{"KeyMap.ini"});
}

}  // namespace
}  // namespace lyrabell
