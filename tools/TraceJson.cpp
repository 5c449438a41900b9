/*
 * Builds one JSON object as text, without a tree behind it. Each adder calls Name for the comma
 * and the escaped key, appends its value to the same body and returns the object so that calls can
 * be chained. Keys and string values go through JsonEscape, which relies on Utf8SequenceLength to
 * tell good sequences from stray bytes. Nothing looks for duplicates, so a key added twice appears
 * twice.
 */
#include "tools/TraceJson.h"

#include <cmath>
#include <cstdio>

namespace lyrabell::cli {

namespace {

// Length of the valid UTF-8 sequence starting at text[i], or 0 when it is not one.
size_t Utf8SequenceLength(std::string_view text, size_t i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = b(i);
    // The high bits of the first byte give the length: E2 is 1110 0010, so 3. A continuation byte
    // such as 80 matches no pattern and gives 0.
    size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3
                 : (c & 0xF8) == 0xF0 ? 4 : 0;
    // Must come before the loop, which would otherwise read past the end of a sequence cut short.
    if (len == 0 || i + len > text.size()) return 0;
    for (size_t k = 1; k < len; ++k)
        if ((b(i + k) & 0xC0) != 0x80) return 0;
    if (len == 2 && c < 0xC2) return 0;                          // overlong
    if (len == 3 && c == 0xE0 && b(i + 1) < 0xA0) return 0;      // overlong
    if (len == 3 && c == 0xED && b(i + 1) >= 0xA0) return 0;     // surrogates
    if (len == 4 && c == 0xF0 && b(i + 1) < 0x90) return 0;      // overlong
    if (len == 4 && (c > 0xF4 || (c == 0xF4 && b(i + 1) >= 0x90))) return 0;  // > U+10FFFF
    return len;
}

}  // namespace

std::string JsonEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const size_t len = Utf8SequenceLength(text, i);
            if (len == 0) {
                out += "\xEF\xBF\xBD";
                // Only one byte is skipped, so a good character right after a bad byte survives:
                // C3 41 gives U+FFFD, then A.
                ++i;
            } else {
                out.append(text.substr(i, len));
                i += len;
            }
            continue;
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04X", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
        ++i;
    }
    return out;
}

void JsonObject::Name(std::string_view name) {
    // An empty body means this is the first field, which takes no comma.
    if (!m_body.empty()) m_body += ',';
    m_body += '"';
    m_body += JsonEscape(name);
    m_body += "\":";
}

JsonObject& JsonObject::Int(std::string_view name, int64_t value) {
    Name(name);
    m_body += std::to_string(value);
    return *this;
}

JsonObject& JsonObject::Str(std::string_view name, std::string_view value) {
    Name(name);
    m_body += '"';
    m_body += JsonEscape(value);
    m_body += '"';
    return *this;
}

JsonObject& JsonObject::Bool(std::string_view name, bool value) {
    Name(name);
    m_body += value ? "true" : "false";
    return *this;
}

JsonObject& JsonObject::Num(std::string_view name, double value) {
    Name(name);
    // JSON has no way to write NaN or infinity.
    if (!std::isfinite(value)) {
        m_body += "null";
    } else if (value == std::floor(value) && std::fabs(value) < 9e15) {
        m_body += std::to_string(static_cast<int64_t>(value));
    } else {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.6f", value);
        std::string s = buf;
        while (!s.empty() && s.back() == '0') s.pop_back();
        m_body += s;
    }
    return *this;
}

}  // namespace lyrabell::cli
