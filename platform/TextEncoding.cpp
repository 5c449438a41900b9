/*
 * Converts text between UTF-8 and Windows-1252 and measures UTF-8 in code points. SequenceLength
 * decides what is well-formed: validation, the conversion to 1252 and the prefix count step
 * through the text by its answer and differ in what they do when it is 0. One table serves both
 * directions, indexed by byte on the way to UTF-8 and searched by value on the way back. Nothing
 * is kept between calls.
 */
#include "platform/TextEncoding.h"

#include <cstdint>

namespace lyrabell::text {
namespace {

// Code points of the bytes 0x80..0x9F; 0xA0..0xFF equal their code point.
constexpr char32_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// Splits the code point into 6-bit groups behind a lead byte that tells the length: 0x20AC becomes
// E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Length of the valid UTF-8 sequence at s[i], or 0 when it is not valid.
std::size_t SequenceLength(std::string_view s, std::size_t i) {
    // The caller must keep i below s.size(); this read is not checked.
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) return 1;
    std::size_t len;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    // C0 and C1 could only start overlong forms of ASCII, so two-byte leads begin at C2.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        if (b0 == 0xE0) lo = 0xA0;       // overlong
        if (b0 == 0xED) hi = 0x9F;       // surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        if (b0 == 0xF0) lo = 0x90;       // overlong
        if (b0 == 0xF4) hi = 0x8F;       // above U+10FFFF
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid; this has to come before s[i + 1] is
    // read.
    if (s.size() - i < len) return 0;
    const auto b1 = static_cast<unsigned char>(s[i + 1]);
    if (b1 < lo || b1 > hi) return 0;
    // Only the second byte can have a narrowed range; later ones need just the 10xxxxxx pattern.
    for (std::size_t k = 2; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
    }
    return len;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        // Runs of ASCII are the common case.
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t len = SequenceLength(bytes, i);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

std::string Cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    // The extra eighth is only an estimate; text with more non-ASCII bytes makes the string grow
    // further.
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out.push_back(c);
        } else if (b < 0xA0) {
            AppendUtf8(out, kCp1252High[b - 0x80]);
        } else {
            AppendUtf8(out, b);
        }
    }
    return out;
}

bool Utf8ToCp1252(std::string_view utf8, std::string& out) {
    out.clear();
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const std::size_t len = SequenceLength(utf8, i);
        // Malformed input fails just like an unmappable character, and out keeps what was
        // converted before it.
        if (len == 0) return false;
        char32_t cp;
        const auto b0 = static_cast<unsigned char>(utf8[i]);
        if (len == 1) {
            cp = b0;
        } else {
            // The shift leaves the lead byte's payload bits: for E2 82 AC the mask is 0x0F, giving
            // 2, and the loop then builds 0x82 and 0x20AC.
            cp = b0 & (0x7F >> len);
            for (std::size_t k = 1; k < len; ++k)
                cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        i += len;
        // Code points 0x80 to 0x9F must go through the table: U+0081 is found at index 1, while
        // U+0080 is not in it and fails.
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out.push_back(static_cast<char>(cp));
            continue;
        }
        bool found = false;
        for (int k = 0; k < 32; ++k) {
            if (kCp1252High[k] == cp) {
                out.push_back(static_cast<char>(0x80 + k));
                found = true;
                break;
            }
        }
        if (!found) return false;
    }
    return true;
}

std::size_t Utf8Prefix(std::string_view s, int maxChars, int* chars) {
    std::size_t i = 0;
    int taken = 0;
    while (i < s.size() && taken < maxChars) {
        const std::size_t len = SequenceLength(s, i);
        // Stepping over an invalid byte singly keeps the loop moving and cuts no valid sequence in
        // half.
        i += len == 0 ? 1 : len;
        ++taken;
    }
    if (chars) *chars = taken;
    return i;
}

}  // namespace lyrabell::text
