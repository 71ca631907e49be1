#include "color_ramps.h"

#include "paint_arithmetic.h"

namespace {

// value mod range and (remainder * scale) / range with 32-bit signed rules: the remainder keeps the
// sign of the value, and the product keeps only its low 32 bits, as the original's multiply did for
// ranges too large for the product to fit. Worked in 64 bits so that no step can overflow
// (INT32_MIN % -1 and INT32_MIN / -1 included; negative ranges never reach the ramps, but get a
// defined answer all the same).
std::int32_t RampPosition(std::int32_t value, std::int32_t range, std::int32_t scale)
{
    const std::int64_t divisor = range == 0 ? 1 : range;
    const std::int64_t remainder = value % divisor;
    const std::int32_t product = LowWord(remainder * scale);
    return LowWord(product / divisor);
}

constexpr std::uint32_t LowByte(std::int32_t v)
{
    return static_cast<std::uint32_t>(v) & 0xFFu;
}

}  // namespace

TColor HueColor(std::int32_t value, std::int32_t range)
{
    const std::int32_t position = RampPosition(value, range, 1792);
    std::int32_t red = 255;
    std::int32_t green = 255;
    std::int32_t blue = 255;
    if (position < 256) {
        red = 0;
        green = 0;
        blue = position;
    } else if (position < 512) {
        red = 0;
        green = position - 256;
    } else if (position < 768) {
        red = 0;
        blue = 255 - (position - 512);
    } else if (position < 1024) {
        red = position - 768;
        blue = 0;
    } else if (position < 1280) {
        green = 255 - (position - 1024);
        blue = 0;
    } else if (position < 1536) {
        green = 0;
        blue = position - 1280;
    } else {
        green = position - 1536;
    }
    return LowByte(red) | LowByte(green) << 8 | LowByte(blue) << 16;
}

TColor GrayColor(std::int32_t value, std::int32_t range)
{
    return LowByte(RampPosition(value, range, 255)) * 0x010101u;
}

std::uint16_t GrayLevel16(std::int32_t value, std::int32_t range)
{
    const std::int64_t divisor = range == 0 ? 1 : range;
    const std::int64_t remainder = value % divisor;
    return static_cast<std::uint16_t>(static_cast<std::uint64_t>(remainder * 65535 / divisor));
}
