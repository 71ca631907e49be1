#pragma once
// Base64 (RFC 4648, with padding, no line breaks) for binary data kept in text files.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

std::string Base64Encode(const std::vector<unsigned char>& bytes);
// Null for anything that is not canonical base64: wrong length, a character outside the alphabet,
// misplaced padding, or padding bits that are not zero.
std::optional<std::vector<unsigned char>> Base64Decode(std::string_view text);
