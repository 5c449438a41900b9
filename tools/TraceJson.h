#pragma once
// One JSON object on one line, fields in the order they are added. Strings are UTF-8 and
// escaped per RFC 8259 (quotes, backslashes and control characters); bytes that are not
// valid UTF-8 are written as U+FFFD so the line stays valid JSON.

#include <cstdint>
#include <string>
#include <string_view>

namespace lyrabell::cli {

std::string JsonEscape(std::string_view text);

class JsonObject {
public:
    JsonObject& Int(std::string_view name, int64_t value);
    JsonObject& Str(std::string_view name, std::string_view value);
    JsonObject& Bool(std::string_view name, bool value);
    // Whole numbers without a fraction, others with up to six decimals.
    JsonObject& Num(std::string_view name, double value);
    std::string Line() const { return "{" + m_body + "}"; }

private:
    void Name(std::string_view name);
    std::string m_body;
};

}  // namespace lyrabell::cli
