/*
 * Encodes bytes as padded base64, mapping each group of three bytes to four characters, and
 * decodes only canonical text. Decoding uses a 256-entry table built at compile time from the
 * alphabet, with -1 for every character outside it. Padding is accepted only in the last group of
 * four.
 */
#include "base64.h"

#include <array>
#include <cstdint>

namespace {

constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> DecodeTable()
{
    std::array<std::int8_t, 256> table{};
    table.fill(-1);
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(Alphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}

}  // namespace

std::string Base64Encode(const std::vector<unsigned char>& bytes)
{
    std::string text;
    // This is the exact output length: for 4 bytes, (4 + 2) / 3 * 4 = 8 characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t group = std::uint32_t(bytes[i]) << 16 | std::uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6)
            text.push_back(Alphabet[(group >> shift) & 63]);
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // One leftover byte 0x4D gives the group 0x4D0000, whose indices 19 and 16 produce "TQ==".
        std::uint32_t group = std::uint32_t(bytes[i]) << 16;
        if (rest == 2)
            group |= std::uint32_t(bytes[i + 1]) << 8;
        text.push_back(Alphabet[(group >> 18) & 63]);
        text.push_back(Alphabet[(group >> 12) & 63]);
        text.push_back(rest == 2 ? Alphabet[(group >> 6) & 63] : '=');
        text.push_back('=');
    }
    return text;
}

std::optional<std::vector<unsigned char>> Base64Decode(std::string_view text)
{
    static constexpr std::array<std::int8_t, 256> table = DecodeTable();
    // Empty text passes this check and decodes to an empty vector.
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::vector<unsigned char> bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        // Padding is counted only in the final group. An '=' anywhere else reaches the table as -1
        // and is refused.
        const int padding = last ? (text[i + 3] == '=') + (text[i + 2] == '=') : 0;
        // This rejects a lone '=' in the third place, as in "ab=c".
        if (padding == 1 && text[i + 2] == '=')
            return std::nullopt;  // "x=" followed by a character
        std::uint32_t group = 0;
        for (int k = 0; k < 4 - padding; ++k) {
            const std::int8_t v = table[static_cast<unsigned char>(text[i + k])];
            if (v < 0)
                return std::nullopt;
            group |= std::uint32_t(v) << (18 - 6 * k);
        }
        // "TQ==" gives group 0x4D0000 and the byte 0x4D; its low 16 bits are zero, so it passes
        // the canonical check below, while "TR==" leaves 0x1000 set and is refused.
        bytes.push_back(static_cast<unsigned char>(group >> 16));
        if (padding < 2)
            bytes.push_back(static_cast<unsigned char>(group >> 8));
        if (padding < 1)
            bytes.push_back(static_cast<unsigned char>(group));
        // Canonical form: the bits beyond the last whole byte are zero.
        if ((padding == 1 && (group & 0xFF) != 0) || (padding == 2 && (group & 0xFFFF) != 0))
            return std::nullopt;
    }
    return bytes;
}
