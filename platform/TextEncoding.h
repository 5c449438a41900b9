#pragma once
// 8-bit text of song and key-map files: UTF-8 when the bytes are valid UTF-8, otherwise
// Windows-1252. Every text handed to the program is UTF-8; lengths are counted in code points.

#include <cstddef>
#include <string>
#include <string_view>

namespace lyrabell::text {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view bytes);

// Windows-1252 to UTF-8. The five bytes 1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// map to the C1 controls of the same number, so the mapping is a bijection and survives a
// round trip.
std::string Cp1252ToUtf8(std::string_view bytes);

// UTF-8 to Windows-1252. False when a character has no 1252 byte (out is then incomplete).
bool Utf8ToCp1252(std::string_view utf8, std::string& out);

// Byte length of the first maxChars code points of s; *chars receives how many were taken.
// Bytes that are not valid UTF-8 count as one character each, so any input is safe.
std::size_t Utf8Prefix(std::string_view s, int maxChars, int* chars);

}  // namespace lyrabell::text
