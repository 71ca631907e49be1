#pragma once
// The two periodic colour ramps. The value is reduced modulo the range first (a range of 0 counts as
// 1), with 32-bit signed integer rules throughout: a negative value keeps its sign.

#include <cstdint>

#include "color.h"

// Black, blue, cyan, green, yellow, red, magenta, white over 1792 positions.
TColor HueColor(std::int32_t value, std::int32_t range);
// 255 grey levels from black towards white.
TColor GrayColor(std::int32_t value, std::int32_t range);
