#pragma once
// Initialisation files ("[section]" lines followed by "key=value" lines), read and written
// with the semantics song files and the key map rely on. Reads go through a cache of
// parsed files keyed by path, size and modification time. Texts are returned as UTF-8.
//
// Names match without regard to ASCII letter case; blanks around names and values are
// trimmed; ';' and '#' start comment lines; one pair of double quotes around a value is
// removed; of duplicate keys the first wins. A missing or unreadable file reads as empty.
// Files are decoded as UTF-8 when valid, otherwise as Windows-1252. The full rules are at
// the top of ProfileFile.cpp.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace lyrabell {

class ProfileFiles {
public:
    ProfileFiles();
    ~ProfileFiles();
    ProfileFiles(const ProfileFiles&) = delete;
    ProfileFiles& operator=(const ProfileFiles&) = delete;

    // The integer value of the key, or def when the file, section or key is missing. Text
    // after the digits is ignored ("12abc" is 12); no digits read as 0 ("abc", empty);
    // beyond 32 bits the value saturates.
    int32_t ReadInt(const std::string& path, std::string_view section, std::string_view key,
                    int32_t def);
    // ReadInt wrapped modulo 2^16 into -32768..32767, as a 16-bit reader of the value would
    // ("40000" reads as -25536, "65535" as -1). Never fails.
    int16_t ReadInt16(const std::string& path, std::string_view section, std::string_view key,
                      int16_t def);
    // At most capacity - 1 characters (code points) of the value (or of def); count receives
    // how many. A capacity below 2 gives the empty text.
    std::string ReadText(const std::string& path, std::string_view section, std::string_view key,
                         std::string_view def, int capacity, int* count = nullptr);
    // Replaces or adds the key, keeping every other line byte for byte. Atomic: the old
    // file stays intact when the write fails. False on failure.
    bool Write(const std::string& path, std::string_view section, std::string_view key,
               std::string_view text);
    // True when the section has the key (whatever its value).
    bool HasKey(const std::string& path, std::string_view section, std::string_view key);

    // While a Snapshot lives, a file whose freshness was checked once is not checked again:
    // its later reads answer from the same parse. A playback tick holds one, so its twenty
    // reads of the song cost one stat() instead of twenty; a file changed during the tick
    // is seen at the next. Writes through this object are seen at once. Snapshots nest.
    class Snapshot {
    public:
        explicit Snapshot(ProfileFiles& files);
        ~Snapshot();
        Snapshot(const Snapshot&) = delete;
        Snapshot& operator=(const Snapshot&) = delete;

    private:
        ProfileFiles& m_files;
    };

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace lyrabell
