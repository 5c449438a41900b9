#pragma once
// Initialisation files ("[section]" lines followed by "key=value" lines), read and written
// with the semantics song files and the key map rely on. Reads go through a cache of
// parsed files keyed by path, size and modification time. Texts are returned as UTF-8.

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

    // The integer value of the key, or def when the file, section or key is missing.
    int32_t ReadInt(const std::string& path, std::string_view section, std::string_view key,
                    int32_t def);
    // ReadInt narrowed to 16 bits by the rule documented in the implementation.
    int16_t ReadInt16(const std::string& path, std::string_view section, std::string_view key,
                      int16_t def);
    // At most capacity - 1 characters of the value (or of def); count receives how many.
    std::string ReadText(const std::string& path, std::string_view section, std::string_view key,
                         std::string_view def, int capacity, int* count = nullptr);
    // Replaces or adds the key, keeping every other line byte for byte. Atomic: the old
    // file stays intact when the write fails. False on failure.
    bool Write(const std::string& path, std::string_view section, std::string_view key,
               std::string_view text);
    // True when the section has the key (whatever its value).
    bool HasKey(const std::string& path, std::string_view section, std::string_view key);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace lyrabell
