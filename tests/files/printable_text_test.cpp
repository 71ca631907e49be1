// A value quoted in a message: a line's worth of it at most, and nothing a terminal would obey.

#include <gtest/gtest.h>

#include <string>

#include "printable_text.h"

namespace {

TEST(PrintableText, ControlCharactersAreEscapedAndLongValuesShortened)
{
    const std::string ellipsis = "\xE2\x80\xA6";
    struct Case {
        const char* What;
        std::string Text;
        std::string Shown;
    };
    const Case cases[] = {
        {"plain text", "Blue to Red", "Blue to Red"},
        {"an escape sequence", "\x1b[2J\x1b]0;owned\x07", "\\x1b[2J\\x1b]0;owned\\x07"},
        {"line ends and tabs", "a\nb\r\tc", "a\\nb\\r\\tc"},
        {"DEL and NUL", std::string("a\x7f\0b", 4), "a\\x7f\\x00b"},
        {"a C1 control (CSI) in UTF-8",
         "a\xC2\x9B"
         "31m",
         "a\\xc2\\x9b31m"},
        {"bytes that are not UTF-8", "caf\xE9 \xC0\xAF \xED\xA0\x80", "caf\\xe9 \\xc0\\xaf \\xed\\xa0\\x80"},
        {"UTF-8 letters", "Gr\xC3\xBC\xC3\x9F\x65 \xE2\x86\x92 \xF0\x9F\x8E\xB5",
         "Gr\xC3\xBC\xC3\x9F\x65 \xE2\x86\x92 \xF0\x9F\x8E\xB5"},
        {"exactly the limit", std::string(80, 'x'), std::string(80, 'x')},
        {"a megabyte", std::string(1 << 20, 'x'), std::string(80, 'x') + ellipsis},
        // Characters are counted, not bytes, and a character is never cut in two.
        {"long UTF-8",
         [] {
             std::string s;
             for (int i = 0; i < 100; ++i)
                 s += "\xC3\xA9";
             return s;
         }(),
         [&] {
             std::string s;
             for (int i = 0; i < 80; ++i)
                 s += "\xC3\xA9";
             return s + ellipsis;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(PrintableText(c.Text), c.Shown);
    }
    EXPECT_EQ(QuotedValue("Purple\n"), "\"Purple\\n\"");
}

}  // namespace
