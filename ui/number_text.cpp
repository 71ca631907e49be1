#include "number_text.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include <QLocale>

namespace {

[[noreturn]] void ThrowConvertError(const QString& text)
{
    throw EConvertError("'" + text.toStdString() + "' is not a valid integer value");
}

int HexDigitValue(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

}  // namespace

std::int32_t StrToInt(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    bool hex = false;
    if (i < n && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    if (i == n)
        ThrowConvertError(text);

    // Magnitudes are collected in 64 bits and checked per digit, so no overflow can slip through.
    std::uint64_t magnitude = 0;
    for (; i < n; ++i) {
        int digit = hex ? HexDigitValue(text[i]) : (text[i] >= u'0' && text[i] <= u'9' ? text[i].unicode() - u'0' : -1);
        if (digit < 0)
            ThrowConvertError(text);
        magnitude = magnitude * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
        // Hexadecimal text names a 32-bit pattern; decimal text a value, whose negative end is
        // one further than its positive end.
        std::uint64_t limit = hex ? 0xFFFFFFFFu : (negative ? 2147483648u : 2147483647u);
        if (magnitude > limit)
            ThrowConvertError(text);
    }
    std::uint32_t bits = static_cast<std::uint32_t>(magnitude);
    if (negative)
        bits = 0u - bits;
    return static_cast<std::int32_t>(bits);
}

QString IntToStr(std::int32_t value)
{
    return QString::number(value);
}

std::string DistanceDigits(double value, int decimals, char decimalSeparator)
{
    if (!std::isfinite(value) || value < 0.0 || decimals < 0 || decimals > 9)
        return {};
    std::int64_t units = 0;  // the rounded value in units of 10^-decimals
    if (value > 0.0) {
        // glibc prints the exact decimal expansion of a double when asked for enough digits, and
        // 800 digits cover every double. Only the first three significant digits matter: the
        // third decides, since a tie rounds up just like everything above it.
        char buffer[900];
        std::snprintf(buffer, sizeof buffer, "%.800e", value);
        int d1 = buffer[0] - '0';
        int d2 = buffer[2] - '0';
        int d3 = buffer[3] - '0';
        int exponent = std::atoi(buffer + 803);                    // after "d.", 800 digits and "e"
        std::int64_t mantissa = d1 * 10 + d2 + (d3 >= 5 ? 1 : 0);  // value ~ mantissa * 10^(exponent - 1)
        int shift = exponent - 1 + decimals;
        if (shift > 15)
            return {};
        if (shift >= 0) {
            units = mantissa;
            for (int k = 0; k < shift; ++k)
                units *= 10;
        } else if (shift >= -2) {
            std::int64_t divisor = shift == -1 ? 10 : 100;
            units = (mantissa + divisor / 2) / divisor;
        }
    }
    std::int64_t scale = 1;
    for (int k = 0; k < decimals; ++k)
        scale *= 10;
    std::string text = std::to_string(units / scale);
    if (decimals > 0) {
        std::string fraction = std::to_string(units % scale);
        text += decimalSeparator;
        text += std::string(static_cast<std::size_t>(decimals) - fraction.size(), '0') + fraction;
    }
    return text;
}

QString DistanceText(double value, int decimals)
{
    QString separator = QLocale().decimalPoint();
    std::string digits = DistanceDigits(value, decimals, '.');
    QString text = QString::fromStdString(digits);
    if (separator != u".")
        text.replace(u'.', separator);
    return text;
}

QString NumberText(double value)
{
    QLocale locale;
    // The C locale omits group separators by default; the number format always groups.
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', 0);
}
