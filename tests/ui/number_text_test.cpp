/*
 * Checks the text forms of numbers shown in the window's boxes. Distance values are built as a
 * slider position over a divisor. They must come out with two significant digits, both from
 * DistanceDigits with an explicit '.' separator and from DistanceText, which follows the default
 * QLocale. StrToInt must accept signed decimal and '$', 'x' or '0x' hex within 32 bits, and throw
 * EConvertError with a fixed message for anything else. NumberText must group whole counts without
 * decimals.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QLocale>

#include "number_text.h"

namespace {

struct DistanceCase {
    int Position;
    double Divisor;
    int Decimals;
    const char* Shown;
};

TEST(DistanceText, BoxesBesideTheDistanceSlidersShowTwoSignificantDigitsJudgedOnTheExactDouble)
{
    // Rounding goes by the double that the division gives: 125/100.0 is exactly 1.25 and shows
    // 1.30, while 115/100.0 lies slightly below 1.15 and shows 1.10.
    const std::vector<DistanceCase> cases = {
        {1, 100.0, 2, "0.01"},     {5, 100.0, 2, "0.05"},     {50, 100.0, 2, "0.50"},    {99, 100.0, 2, "0.99"},
        {100, 100.0, 2, "1.00"},   {101, 100.0, 2, "1.00"},   {105, 100.0, 2, "1.10"},   {115, 100.0, 2, "1.10"},
        {123, 100.0, 2, "1.20"},   {125, 100.0, 2, "1.30"},   {145, 100.0, 2, "1.40"},   {199, 100.0, 2, "2.00"},
        {200, 100.0, 2, "2.00"},   {1, 1000.0, 3, "0.001"},   {15, 1000.0, 3, "0.015"},  {99, 1000.0, 3, "0.099"},
        {105, 1000.0, 3, "0.100"}, {123, 1000.0, 3, "0.120"}, {125, 1000.0, 3, "0.130"}, {155, 1000.0, 3, "0.150"},
        {375, 1000.0, 3, "0.380"}, {499, 1000.0, 3, "0.500"}, {500, 1000.0, 3, "0.500"},
    };
    for (const DistanceCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "position " << c.Position << " / " << c.Divisor);
        EXPECT_EQ(DistanceDigits(c.Position / c.Divisor, c.Decimals, '.'), c.Shown);
        EXPECT_EQ(DistanceText(c.Position / c.Divisor, c.Decimals).toStdString(), c.Shown);
    }
}

TEST(DistanceText, UsesTheLocalesDecimalSeparator)
{
    // Copies the current default so it can be put back at the end; otherwise later tests would
    // format with the German comma.
    QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(DistanceText(1.25, 2).toStdString(), "1,30");
    EXPECT_EQ(DistanceText(0.001, 3).toStdString(), "0,001");
    QLocale::setDefault(saved);
}

struct ConversionCase {
    const char* Text;
    bool Converts;
    std::int32_t Value;
};

TEST(StrToInt, AcceptsWhatTheNumericBoxesAcceptAndRejectsEverythingElse)
{
    // Hex takes all 32 bits, so '$FFFFFFFF' is -1, yet one digit more is rejected; leading spaces
    // pass but a tab or trailing space does not.
    const std::vector<ConversionCase> cases = {
        {"130", true, 130},
        {"0", true, 0},
        {"007", true, 7},
        {"   42", true, 42},
        {"+5", true, 5},
        {"-5", true, -5},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"$1F", true, 31},
        {"x1f", true, 31},
        {"X10", true, 16},
        {"0x10", true, 16},
        {"0X7fffffff", true, 2147483647},
        {"$FFFFFFFF", true, -1},
        {"-$10", true, -16},
        {"", false, 0},
        {"   ", false, 0},
        {"2147483648", false, 0},
        {"99999999999", false, 0},
        {"$100000000", false, 0},
        {"12a", false, 0},
        {"12 ", false, 0},
        {"\t12", false, 0},
        {"1.5", false, 0},
        {"1,000", false, 0},
        {"-", false, 0},
        {"$", false, 0},
        {"0x", false, 0},
        {"$G", false, 0},
        {"+-1", false, 0},
        {"1e3", false, 0},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "text '" << c.Text << "'");
        if (c.Converts) {
            EXPECT_EQ(StrToInt(QString::fromLatin1(c.Text)), c.Value);
        } else {
            try {
                StrToInt(QString::fromLatin1(c.Text));
                // Reached only when a text meant to fail converted without throwing.
                ADD_FAILURE() << "converted";
            } catch (const EConvertError& e) {
                EXPECT_EQ(std::string(e.what()), std::string("'") + c.Text + "' is not a valid integer value");
            }
        }
    }
}

TEST(NumberText, HitCountsAndIterationsAreGroupedWithoutDecimals)
{
    // The values are doubles, yet each shows as a whole number with commas every three digits.
    const std::vector<std::pair<double, const char*>> cases = {
        {0.0, "0"},
        {999.0, "999"},
        {89994.0, "89,994"},
        {100000.0, "100,000"},
        {1234567.0, "1,234,567"},
        {2147483647.0, "2,147,483,647"},
    };
    for (const auto& [value, shown] : cases) {
        SCOPED_TRACE(shown);
        EXPECT_EQ(NumberText(value).toStdString(), shown);
    }
}

}  // namespace
