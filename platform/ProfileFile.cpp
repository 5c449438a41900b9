// Reading rules of initialisation files, as this program defines them:
//
// - A line is ended by LF; a CR before the LF belongs to the line ending. Blanks (space, tab,
//   CR, VT, FF) around section names, key names and values are trimmed.
// - "[name]" opens a section; the name ends at the first ']' (or the end of the line) and text
//   after the ']' is ignored. Lines before the first section belong to no section.
// - Lines whose first non-blank character is ';' or '#' are comments. Any other line with an
//   '=' is "key=value" (the key ends at the first '='); a line without '=' is ignored.
// - Section and key names match without regard to ASCII letter case. Other letters compare
//   byte for byte, so "É" and "é" are different names.
// - One pair of double quotes around a whole value is removed ("\" a \"" reads as " a ").
// - Duplicate sections are one section; of duplicate keys the first in the file wins.
// - Integers: optional blanks, an optional '+' or '-', then decimal digits; the first other
//   character ends the number ("12abc" is 12). No digits at all reads as 0. Values beyond
//   32 bits saturate at INT32_MIN / INT32_MAX.
// - The file is decoded as UTF-8 when all its bytes are valid UTF-8, otherwise as
//   Windows-1252; a UTF-8 byte-order mark at its start is skipped.
//
// Writing keeps every line it does not change byte for byte and writes in the file's own
// encoding and line ending; see Write() below.

#include "platform/ProfileFile.h"

#include "platform/TextEncoding.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <functional>
#include <random>
#include <unordered_map>
#include <utility>

namespace lyrabell {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

std::string FoldedCopy(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = FoldAscii(c);
    return out;
}

bool EqualFolded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

// One line without its line ending, classified. Offsets are into the line. The syntax
// characters are all ASCII, which neither UTF-8 nor 1252 uses inside a multi-byte or
// high character, so the same classifier serves decoded text and raw file bytes.
struct Line {
    enum Kind { Ignored, Section, Key } kind = Ignored;
    std::size_t nameBegin = 0, nameEnd = 0;    // trimmed section or key name
    std::size_t valueBegin = 0, valueEnd = 0;  // trimmed value, quotes included
};

Line Classify(std::string_view line) {
    Line out;
    std::size_t b = 0, e = line.size();
    while (b < e && IsBlank(line[b])) ++b;
    while (e > b && IsBlank(line[e - 1])) --e;
    if (b == e || line[b] == ';' || line[b] == '#') return out;
    if (line[b] == '[') {
        std::size_t close = line.find(']', b + 1);
        std::size_t nameEnd = close == std::string_view::npos ? e : close;
        std::size_t nameBegin = b + 1;
        while (nameBegin < nameEnd && IsBlank(line[nameBegin])) ++nameBegin;
        while (nameEnd > nameBegin && IsBlank(line[nameEnd - 1])) --nameEnd;
        out.kind = Line::Section;
        out.nameBegin = nameBegin;
        out.nameEnd = nameEnd;
        return out;
    }
    std::size_t eq = line.find('=', b);
    if (eq == std::string_view::npos || eq >= e) return out;
    std::size_t nameEnd = eq;
    while (nameEnd > b && IsBlank(line[nameEnd - 1])) --nameEnd;
    std::size_t valueBegin = eq + 1;
    while (valueBegin < e && IsBlank(line[valueBegin])) ++valueBegin;
    out.kind = Line::Key;
    out.nameBegin = b;
    out.nameEnd = nameEnd;
    out.valueBegin = valueBegin;
    out.valueEnd = e;
    return out;
}

std::string_view StripQuotes(std::string_view v) {
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') return v.substr(1, v.size() - 2);
    return v;
}

int32_t ParseInt(std::string_view v) {
    v = Trim(v);
    bool negative = false;
    std::size_t i = 0;
    if (i < v.size() && (v[i] == '+' || v[i] == '-')) {
        negative = v[i] == '-';
        ++i;
    }
    const int64_t limit = negative ? -static_cast<int64_t>(INT32_MIN) : INT32_MAX;
    int64_t n = 0;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) {
        n = n * 10 + (v[i] - '0');
        if (n > limit) n = limit;  // saturate; further digits keep it there
    }
    return static_cast<int32_t>(negative ? -n : n);
}

// Splits bytes into lines. For each: content (without line ending) and whether it had one.
template <typename F>
void ForEachLine(std::string_view bytes, F&& f) {
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t nl = bytes.find('\n', pos);
        std::size_t end = nl == std::string_view::npos ? bytes.size() : nl;
        std::size_t contentEnd = end;
        if (nl != std::string_view::npos && contentEnd > pos && bytes[contentEnd - 1] == '\r')
            --contentEnd;
        std::size_t next = nl == std::string_view::npos ? bytes.size() : nl + 1;
        f(pos, contentEnd, next);
        pos = next;
    }
}

// Names are stored folded; lookups hash and compare the caller's name folding as they go,
// so a read builds no folded copy. FNV-1a: names are a few bytes, mostly digits.
struct FoldedHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const {
        uint64_t h = 14695981039346656037ull;
        for (char c : s) {
            h ^= static_cast<unsigned char>(FoldAscii(c));
            h *= 1099511628211ull;
        }
        return static_cast<std::size_t>(h);
    }
};

struct FoldedEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return EqualFolded(a, b); }
};

// A value as text (UTF-8, quotes removed) and, parsed once, as an integer.
struct Value {
    std::string text;
    int32_t number = 0;
};

using KeyMap = std::unordered_map<std::string, Value, FoldedHash, FoldedEqual>;

// A parsed file: folded section name -> folded key name -> value.
struct Parsed {
    std::unordered_map<std::string, KeyMap, FoldedHash, FoldedEqual> sections;

    // Reads come in runs on one section (the notes of a step), so the section found last is
    // remembered. Its name is kept folded; the pointer stays valid as the maps never change
    // after parsing.
    mutable std::string lastName;
    mutable const KeyMap* lastKeys = nullptr;

    const Value* Find(std::string_view section, std::string_view key) const {
        section = Trim(section);
        const KeyMap* keys = lastKeys;
        if (!keys || !EqualFolded(section, lastName)) {
            auto sit = sections.find(section);
            if (sit == sections.end()) return nullptr;
            keys = &sit->second;
            lastName = sit->first;
            lastKeys = keys;
        }
        auto kit = keys->find(Trim(key));
        return kit == keys->end() ? nullptr : &kit->second;
    }
};

bool IsUtf8File(std::string_view bytes) {
    if (bytes.substr(0, kBom.size()) == kBom) bytes.remove_prefix(kBom.size());
    return text::IsValidUtf8(bytes);
}

std::shared_ptr<const Parsed> Parse(std::string_view bytes) {
    auto parsed = std::make_shared<Parsed>();
    if (bytes.substr(0, kBom.size()) == kBom) bytes.remove_prefix(kBom.size());
    std::string decoded;
    std::string_view textView = bytes;
    if (!text::IsValidUtf8(bytes)) {
        decoded = text::Cp1252ToUtf8(bytes);
        textView = decoded;
    }
    KeyMap* current = nullptr;
    ForEachLine(textView, [&](std::size_t begin, std::size_t end, std::size_t) {
        std::string_view line = textView.substr(begin, end - begin);
        Line l = Classify(line);
        if (l.kind == Line::Section) {
            std::string name = FoldedCopy(line.substr(l.nameBegin, l.nameEnd - l.nameBegin));
            current = &parsed->sections.try_emplace(std::move(name)).first->second;
        } else if (l.kind == Line::Key && current) {
            std::string name = FoldedCopy(line.substr(l.nameBegin, l.nameEnd - l.nameBegin));
            std::string_view value =
                StripQuotes(line.substr(l.valueBegin, l.valueEnd - l.valueBegin));
            current->try_emplace(std::move(name), Value{std::string(value), ParseInt(value)});
        }
    });
    return parsed;
}

// Identity of one version of a file. Size plus nanosecond mtime catch ordinary edits; inode
// and ctime also catch a file replaced by rename or an mtime set back by hand.
struct Stamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    struct timespec mtime {};
    struct timespec ctime {};

    static Stamp Of(const struct stat& st) {
        Stamp s;
        s.dev = st.st_dev;
        s.ino = st.st_ino;
        s.size = st.st_size;
        s.mtime = st.st_mtim;
        s.ctime = st.st_ctim;
        return s;
    }
    bool operator==(const Stamp& o) const {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
               ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

enum class ReadResult { Ok, Missing, Failed };

// Reads a whole regular file. Missing: no such file. Failed: exists but cannot be read (or
// is not a regular file).
ReadResult ReadWholeFile(const std::string& path, std::string& bytes, struct stat* stOut) {
    bytes.clear();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    if (!S_ISREG(st.st_mode)) return ReadResult::Failed;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return ReadResult::Failed;
    }
    if (st.st_size > 0) bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return ReadResult::Failed;
        }
        if (n == 0) break;
        bytes.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (stOut) *stOut = st;
    return ReadResult::Ok;
}

std::string FolderOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Replaces path by bytes atomically: a temporary file in the same folder, written, synced,
// given the old file's permissions, then renamed over the old one. On any failure the old
// file is untouched and the temporary file removed.
bool ReplaceFile(const std::string& path, std::string_view bytes, const struct stat* old) {
    const std::string folder = FolderOf(path);
    std::string base = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    std::random_device rd;
    std::string tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", rd());
        tmp = folder + "/." + base + ".tmp" + suffix;
        // 0666 lets the umask decide a new file's permissions, as for any created file.
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    bool ok = WriteAll(fd, bytes);
    if (ok && old) ok = ::fchmod(fd, old->st_mode & 07777) == 0;
    if (ok) ok = ::fsync(fd) == 0;
    if (::close(fd) != 0) ok = false;
    if (ok) ok = ::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable; a failure here no longer endangers either version.
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

// A written value that would not read back as itself (blanks at an end, or surrounded by
// quotes) is put in quotes, which reading removes again.
std::string QuoteIfNeeded(std::string_view v) {
    bool needs = !v.empty() && (IsBlank(v.front()) || IsBlank(v.back()));
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') needs = true;
    if (!needs) return std::string(v);
    std::string out;
    out.reserve(v.size() + 2);
    out += '"';
    out += v;
    out += '"';
    return out;
}

}  // namespace

struct ProfileFiles::Impl {
    struct Entry {
        Stamp stamp;
        std::shared_ptr<const Parsed> parsed;
        uint64_t checkedIn = 0;  // the snapshot in which the stamp was last compared
    };
    int snapshotDepth = 0;
    uint64_t snapshot = 0;  // counts snapshots; 0 is "none yet"
    // Paths compare byte for byte (the file system's rule), so std::hash, not the folded one.
    std::unordered_map<std::string, Entry> cache;
    // The entry read last and its key: the reads of a tick all name the open song, so most
    // reads find their entry by one string compare instead of hashing the path. Both point
    // into a node of cache (stable while it exists) and are reset whenever entries go.
    const std::string* lastPath = nullptr;
    Entry* lastEntry = nullptr;

    Entry* Lookup(const std::string& path) {
        if (lastPath && *lastPath == path) return lastEntry;
        auto it = cache.find(path);
        if (it == cache.end()) return nullptr;
        lastPath = &it->first;
        lastEntry = &it->second;
        return lastEntry;
    }

    void Forget(const std::string& path) {
        lastPath = nullptr;
        lastEntry = nullptr;
        cache.erase(path);
    }

    // The parsed file, or null when it is missing or unreadable. One stat() of the path per
    // call, whatever the cache holds: a file replaced by rename, or edited since the last
    // read, is parsed again. This stat is most of a cached read's cost, and stays: an fstat
    // of a kept descriptor misses a rename over the path; change notification (inotify)
    // misses writes through a shared mapping, network file systems and mounts over the path;
    // and an fstat plus a notification check is two system calls, barely cheaper than one.
    const Parsed* Get(const std::string& path) {
        if (snapshotDepth > 0) {
            if (Entry* e = Lookup(path); e && e->checkedIn == snapshot) return e->parsed.get();
        }
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            if (Lookup(path)) Forget(path);
            return nullptr;
        }
        if (Entry* e = Lookup(path); e && e->stamp == Stamp::Of(st)) {
            e->checkedIn = snapshotDepth > 0 ? snapshot : 0;
            return e->parsed.get();
        }

        std::string bytes;
        struct stat readSt {};
        if (ReadWholeFile(path, bytes, &readSt) != ReadResult::Ok) {
            Forget(path);
            return nullptr;
        }
        // Songs, the intro and two key maps: a handful of paths. Forget all when a program
        // walks through many files, rather than growing without bound.
        if (cache.size() >= 32 && cache.find(path) == cache.end()) {
            lastPath = nullptr;
            lastEntry = nullptr;
            cache.clear();
        }
        auto it = cache.try_emplace(path).first;
        it->second.stamp = Stamp::Of(readSt);
        it->second.parsed = Parse(bytes);
        it->second.checkedIn = snapshotDepth > 0 ? snapshot : 0;
        lastPath = &it->first;
        lastEntry = &it->second;
        return it->second.parsed.get();
    }

    const Value* Find(const std::string& path, std::string_view section, std::string_view key) {
        const Parsed* p = Get(path);
        return p ? p->Find(section, key) : nullptr;
    }
};

ProfileFiles::ProfileFiles() : m_impl(std::make_unique<Impl>()) {}
ProfileFiles::~ProfileFiles() = default;

ProfileFiles::Snapshot::Snapshot(ProfileFiles& files) : m_files(files) {
    if (m_files.m_impl->snapshotDepth++ == 0) ++m_files.m_impl->snapshot;
}

ProfileFiles::Snapshot::~Snapshot() { --m_files.m_impl->snapshotDepth; }

int32_t ProfileFiles::ReadInt(const std::string& path, std::string_view section,
                              std::string_view key, int32_t def) {
    const Value* v = m_impl->Find(path, section, key);
    return v ? v->number : def;
}

int16_t ProfileFiles::ReadInt16(const std::string& path, std::string_view section,
                                std::string_view key, int16_t def) {
    // Modulo 2^16 into the signed range, as a 16-bit reader of the value would.
    const auto wide = static_cast<uint32_t>(ReadInt(path, section, key, def));
    return static_cast<int16_t>(static_cast<uint16_t>(wide & 0xFFFFu));
}

std::string ProfileFiles::ReadText(const std::string& path, std::string_view section,
                                   std::string_view key, std::string_view def, int capacity,
                                   int* count) {
    const Value* v = m_impl->Find(path, section, key);
    std::string_view src = v ? std::string_view(v->text) : def;
    int taken = 0;
    std::size_t bytes = capacity > 1 ? text::Utf8Prefix(src, capacity - 1, &taken) : 0;
    if (count) *count = taken;
    return std::string(src.substr(0, bytes));
}

bool ProfileFiles::HasKey(const std::string& path, std::string_view section,
                          std::string_view key) {
    return m_impl->Find(path, section, key) != nullptr;
}

// Write rules:
// - An existing key (the one reading finds: the first in the file) gets its value replaced
//   in place; the key's spelling, the blanks around '=' and the line ending stay.
// - A missing key is added after the last key line of the (first) section, or right after
//   its header when it has none; comments and blank lines after that key stay after it.
// - A missing section is appended at the end of the file: "[section]" and the key line.
// - New lines use the file's line ending (that of its first line; CRLF for a new file or a
//   file of one line). A missing final newline stays missing when the change is inside.
// - Text is written in the file's encoding (UTF-8 for a new file); a text that 1252 cannot
//   hold makes the write to a 1252 file fail rather than mix encodings.
// - Names and texts that would break the line structure (a line break anywhere, ']' in a
//   section name, '=' in a key name, an empty key name, or a key starting with '[', ';'
//   or '#') are refused.
bool ProfileFiles::Write(const std::string& path, std::string_view section, std::string_view key,
                         std::string_view text) {
    section = Trim(section);
    key = Trim(key);
    auto hasBreak = [](std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; };
    if (hasBreak(section) || hasBreak(key) || hasBreak(text)) return false;
    if (section.find(']') != std::string_view::npos) return false;
    if (key.empty() || key.find('=') != std::string_view::npos || key[0] == '[' || key[0] == ';' ||
        key[0] == '#')
        return false;

    std::string bytes;
    struct stat st {};
    ReadResult rr = ReadWholeFile(path, bytes, &st);
    if (rr == ReadResult::Failed) return false;  // never replace a file we could not read
    const bool exists = rr == ReadResult::Ok;

    std::string encSection, encKey, encText;
    if (exists && !IsUtf8File(bytes)) {
        if (!text::Utf8ToCp1252(section, encSection) || !text::Utf8ToCp1252(key, encKey) ||
            !text::Utf8ToCp1252(text, encText))
            return false;
    } else {
        encSection = section;
        encKey = key;
        encText = text;
    }
    const std::string value = QuoteIfNeeded(encText);

    std::string eol = "\r\n";
    if (auto nl = bytes.find('\n'); nl != std::string::npos)
        eol = (nl > 0 && bytes[nl - 1] == '\r') ? "\r\n" : "\n";

    const std::size_t start = bytes.compare(0, kBom.size(), kBom) == 0 ? kBom.size() : 0;
    std::string_view all(bytes);
    bool inSection = false;    // inside any section of that name
    bool inFirst = false;      // inside the first section of that name
    bool sectionFound = false;
    bool replaced = false;
    // Where a missing key goes: after this line (the first matching section's header or its
    // last key line).
    std::size_t insertContentEnd = 0, insertNext = 0;
    std::string out;
    ForEachLine(all.substr(start), [&](std::size_t b, std::size_t e, std::size_t next) {
        if (replaced) return;
        b += start;
        e += start;
        next += start;
        std::string_view line = all.substr(b, e - b);
        Line l = Classify(line);
        if (l.kind == Line::Section) {
            inSection = EqualFolded(line.substr(l.nameBegin, l.nameEnd - l.nameBegin), encSection);
            inFirst = inSection && !sectionFound;
            if (inFirst) {
                sectionFound = true;
                insertContentEnd = e;
                insertNext = next;
            }
        } else if (l.kind == Line::Key && inSection) {
            if (EqualFolded(line.substr(l.nameBegin, l.nameEnd - l.nameBegin), encKey)) {
                out.reserve(bytes.size() + value.size());
                out.append(all.substr(0, b + l.valueBegin));
                out.append(value);
                out.append(all.substr(b + l.valueEnd));
                replaced = true;
                return;
            }
            if (inFirst) {
                insertContentEnd = e;
                insertNext = next;
            }
        }
    });

    if (!replaced && sectionFound) {
        const std::string keyLine = encKey + "=" + value;
        out.reserve(bytes.size() + keyLine.size() + 2);
        if (insertNext == insertContentEnd) {
            // The last line of a file without a final newline: the new line follows it and
            // the file still ends without one.
            out.append(all.substr(0, insertContentEnd));
            out.append(eol);
            out.append(keyLine);
        } else {
            out.append(all.substr(0, insertNext));
            out.append(keyLine);
            out.append(eol);
        }
        out.append(all.substr(insertNext));
    } else if (!replaced) {
        out = bytes;
        if (!out.empty() && out.back() != '\n') out.append(eol);
        out.append("[").append(encSection).append("]").append(eol);
        out.append(encKey).append("=").append(value).append(eol);
    }

    const bool ok = ReplaceFile(path, out, exists ? &st : nullptr);
    m_impl->Forget(path);
    return ok;
}

}  // namespace lyrabell
