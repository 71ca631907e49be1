#pragma once
// How the window writes and reads numbers in its edit boxes.

#include <cstdint>
#include <stdexcept>
#include <string>

#include <QString>

// The conversion error of a numeric edit box. Its message already carries the text that failed.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Text to a 32-bit signed integer: optional leading blanks, an optional sign, then decimal digits
// up to 2,147,483,647 or hexadecimal digits after "$", "x" or "0x" (up to FFFFFFFF, taken as the
// 32-bit pattern). Anything else, the empty text and trailing characters included, throws
// EConvertError with "'<text>' is not a valid integer value".
std::int32_t StrToInt(const QString& text);

// Integer text: the decimal digits with a minus sign when negative, no separators.
QString IntToStr(std::int32_t value);

// A distance setting as the boxes beside the distance sliders show it: rounded to two significant
// digits on the double's exact value (a tie rounds up), then written with `decimals` decimals.
std::string DistanceDigits(double value, int decimals, char decimalSeparator);
// The same with the locale's decimal separator.
QString DistanceText(double value, int decimals);

// A whole number in the locale's number format: digits grouped by the thousands separator, no
// decimals. Hit counts and the iteration count are shown this way.
QString NumberText(double value);
