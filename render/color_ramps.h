#pragma once
// The two periodic colour ramps. The value is reduced modulo the range first (a range of 0 counts as
// 1), with 32-bit signed integer rules throughout: a negative value keeps its sign.

#include <cstdint>

#include "color.h"

// Black, blue, cyan, green, yellow, red, magenta, white over 1792 positions.
TColor HueColor(std::int32_t value, std::int32_t range);
// 255 grey levels from black towards white.
TColor GrayColor(std::int32_t value, std::int32_t range);
// GrayColor's ramp at 65,535 levels instead of 255, for 16-bit pictures: the remainder as there,
// times 65535 divided by the range in 64 bits (no wraparound: there is no original to follow), and
// the low 16 bits of that, so that a negative value wraps around as the 8-bit ramp's low byte does.
std::uint16_t GrayLevel16(std::int32_t value, std::int32_t range);
