#pragma once
// A value from a file or a command line as a message shows it. A scheme name of a megabyte would
// freeze an error box, and an escape sequence in a rule would reach the terminal as a command: a
// message shows at most a line's worth of the value, with every control character (and every byte
// that is not UTF-8) written as an escape (\n, \t, \x1b).

#include <cstddef>
#include <string>
#include <string_view>

// Characters of a value shown before "…" ends it.
inline constexpr std::size_t PrintableValueLimit = 80;
// A path is shown whole up to this length: the name at its end is what the user looks for.
inline constexpr std::size_t PrintablePathLimit = 1024;

// `text` printable, shortened to `limit` characters (and "…") when it is longer.
std::string PrintableText(std::string_view text, std::size_t limit = PrintableValueLimit);

// The same in double quotation marks: "Blue to Red", "\x1b[2J…".
std::string QuotedValue(std::string_view text);
