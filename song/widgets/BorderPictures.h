#pragma once
// The decorative strip pictures, compiled in as PNG bytes (24-bit, a thin wavy line).

#include <span>

namespace lyrabell {

std::span<const unsigned char> SideBorderPng();  // 11 x 232 px, both side strips
std::span<const unsigned char> TopBorderPng();   // 623 x 11 px

}  // namespace lyrabell
