/*
 * Turns arbitrary bytes into text that can be shown in a message. PrintableText walks the input
 * one character at a time, using Utf8Length to check each UTF-8 sequence; it copies printable
 * characters, hands control characters and invalid bytes to AppendEscaped, and stops after limit
 * characters with an ellipsis. QuotedValue wraps that result in quotation marks.
 */
#include "printable_text.h"

#include <algorithm>
#include <cstdint>

namespace {

// The length of the UTF-8 sequence that starts `text` at `i`, or 0 when it is not one.
std::size_t Utf8Length(std::string_view text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    std::uint32_t code = 0;
    if (lead < 0x80)
        return 1;
    // Lead bytes 0xC0 and 0xC1 could only begin overlong two-byte forms, and those above 0xF4 only
    // code points past U+10FFFF, so these ranges leave them out.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid.
    if (i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (byte(i + k) & 0x3Fu);
    }
    // Overlong forms, surrogates and code points beyond Unicode are not UTF-8.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    if (overlong || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        return 0;
    return length;
}

void AppendEscaped(std::string& out, unsigned char c)
{
    static constexpr char Hex[] = "0123456789abcdef";
    switch (c) {
    case '\n':
        out += "\\n";
        return;
    case '\r':
        out += "\\r";
        return;
    case '\t':
        out += "\\t";
        return;
    default:
        out += "\\x";
        out += Hex[c >> 4];
        out += Hex[c & 0xF];
    }
}

}  // namespace

std::string PrintableText(std::string_view text, std::size_t limit)
{
    std::string out;
    std::size_t shown = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        // Counts characters, not bytes, and an escaped invalid byte counts as one. The ellipsis is
        // added only when something is left, so text of exactly limit characters appears without
        // it.
        if (shown == limit) {
            out += "\xE2\x80\xA6";  // …
            break;
        }
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = Utf8Length(text, i);
        // C0 controls, DEL, and C1 controls (U+0080 to U+009F, which some terminals obey too).
        const bool c1 = length == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
        if (length == 0 || c < 0x20 || c == 0x7F || c1) {
            // A valid control character is escaped byte by byte, so U+0085 (C2 85) shows as
            // \xc2\x85; an invalid byte has length 0 and escapes only itself.
            for (std::size_t k = 0; k < std::max<std::size_t>(length, 1); ++k)
                AppendEscaped(out, static_cast<unsigned char>(text[i + k]));
            i += std::max<std::size_t>(length, 1);
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
        ++shown;
    }
    return out;
}

std::string QuotedValue(std::string_view text)
{
    // Built piecewise: GCC 12 warns falsely (-Wrestrict) about "\"" + std::string.
    std::string quoted(1, '"');
    quoted += PrintableText(text);
    quoted += '"';
    return quoted;
}
