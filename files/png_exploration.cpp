/*
 * Reads the text chunk holding an exploration out of PNG bytes by walking the chunk list directly.
 * ExplorationInPng checks each chunk's length and CRC, requires IHDR first and stops at IEND, and
 * hands the single tEXt, zTXt or iTXt chunk whose keyword matches to TextOf, which converts
 * Latin-1 to UTF-8 or unpacks zlib data through Inflated. Every failure in these helpers is thrown
 * as a Fault carrying one sentence and is caught once, at the top, where it becomes Problem.
 */
#include "png_exploration.h"

#include <cstdint>

#include <zlib.h>

#include "exploration.h"

namespace {

// Thrown only by Fail and caught only in ExplorationInPng, so a helper can stop from any depth
// without passing errors back.
struct Fault {
    std::string Sentence;
};

[[noreturn]] void Fail(std::string sentence)
{
    throw Fault{std::move(sentence)};
}

std::uint32_t BigEndian32(std::string_view bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

std::string TooLarge()
{
    // ExplorationMaxBytes is shown in whole MiB, rounded down.
    return "its saved exploration is larger than any exploration (at most " +
           std::to_string(ExplorationMaxBytes / (1024 * 1024)) + " MB).";
}

// zlib data unpacked into at most ExplorationMaxBytes.
std::string Inflated(std::string_view packed)
{
    std::string text;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        Fail("its saved exploration could not be unpacked (zlib is not available).");
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = uInt(packed.size());
    char block[65536];
    int status = Z_OK;
    // inflate fills the 64 KiB block again and again, and each round's output is counted before it
    // is kept, so a small zTXt that expands to gigabytes stops as soon as the total would pass
    // ExplorationMaxBytes.
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(block);
        stream.avail_out = sizeof block;
        status = inflate(&stream, Z_NO_FLUSH);
        const std::size_t produced = sizeof block - stream.avail_out;
        if (text.size() + produced > ExplorationMaxBytes) {
            inflateEnd(&stream);
            Fail(TooLarge());
        }
        text.append(block, produced);
        if (status == Z_BUF_ERROR && stream.avail_in == 0)
            break;  // cut short: no more input, no end of the stream
    }
    inflateEnd(&stream);
    // Any status but Z_STREAM_END, such as a data error or input that ran out, refuses the text.
    if (status != Z_STREAM_END)
        Fail("its saved exploration is damaged (the compressed text is corrupt or cut short).");
    return text;
}

// PNG's tEXt and zTXt hold Latin-1; the document is read as UTF-8.
std::string Utf8FromLatin1(std::string_view latin1)
{
    std::string text;
    for (char c : latin1) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            text += c;
        } else {
            // Latin-1 code points equal their byte values, so each byte from 0x80 up takes two
            // UTF-8 bytes: 0xE9 becomes 0xC3 0xA9.
            text += char(0xC0 | byte >> 6);
            text += char(0x80 | (byte & 0x3F));
        }
    }
    // The conversion can double the size, so the limit is checked again on the result.
    if (text.size() > ExplorationMaxBytes)
        Fail(TooLarge());
    return text;
}

// The text of a tEXt, zTXt or iTXt chunk whose keyword has been taken off.
std::string TextOf(std::string_view type, std::string_view rest)
{
    if (type == "tEXt")
        return Utf8FromLatin1(rest);
    if (type == "zTXt") {
        // The byte after the keyword's zero is the compression method, and only 0 (zlib) is
        // defined.
        if (rest.empty() || rest[0] != 0)
            Fail("its saved exploration is compressed in a way PNG does not define.");
        return Utf8FromLatin1(Inflated(rest.substr(1)));
    }
    // iTXt: compression flag, method, language tag, translated keyword, then the UTF-8 text.
    if (rest.size() < 2 || (rest[0] != 0 && rest[0] != 1) || rest[1] != 0)
        Fail("its saved exploration's text chunk is damaged.");
    const bool compressed = rest[0] == 1;
    rest.remove_prefix(2);
    // Skips the language tag and the translated keyword, each ended by a zero byte; what remains
    // is the text, already UTF-8, so it is not converted.
    for (int field = 0; field < 2; ++field) {
        const std::size_t end = rest.find('\0');
        if (end == std::string_view::npos)
            Fail("its saved exploration's text chunk is damaged.");
        rest.remove_prefix(end + 1);
    }
    return compressed ? Inflated(rest) : std::string(rest);
}

}  // namespace

bool LooksLikePng(std::string_view bytes)
{
    // substr clamps, so input shorter than the eight-byte signature simply fails to match.
    return bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8);
}

PngExploration ExplorationInPng(std::string_view bytes, std::string_view keyword)
{
    PngExploration result;
    try {
        if (!LooksLikePng(bytes))
            Fail("it is not a PNG picture.");
        std::size_t at = 8;
        bool first = true;
        for (;;) {
            // Length, type, data, checksum; the length is checked against what is there before
            // anything is taken.
            if (bytes.size() - at < 12)
                Fail("it is a PNG picture cut short.");
            const std::uint32_t length = BigEndian32(bytes, at);
            if (length > 0x7FFFFFFFu)
                Fail("it is a damaged PNG picture (a chunk's length is beyond what PNG allows).");
            // Compared with what is left rather than adding at + 12 + length, so a huge length
            // cannot overflow the sum.
            if (length > bytes.size() - at - 12)
                Fail("it is a PNG picture cut short (a chunk declares " + std::to_string(length) + " bytes, " +
                     std::to_string(bytes.size() - at - 12) + " follow).");
            const std::string_view type = bytes.substr(at + 4, 4);
            const std::string_view data = bytes.substr(at + 8, length);
            // The CRC covers the type and the data but not the length: length + 4 bytes starting
            // at the type.
            const auto crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + at + 4), uInt(length + 4));
            if (crc != BigEndian32(bytes, at + 8 + length))
                Fail("it is a damaged PNG picture (a chunk's checksum is wrong).");
            at += 12 + std::size_t(length);
            if (first && type != "IHDR")
                Fail("it is a damaged PNG picture (it does not start with its header).");
            first = false;
            if (type == "IEND")
                break;
            if (type != "tEXt" && type != "zTXt" && type != "iTXt")
                continue;
            const std::size_t end = data.find('\0');
            // A text chunk begins with its keyword and a zero byte; one with another keyword, or
            // with no zero, is passed over.
            if (end == std::string_view::npos || data.substr(0, end) != keyword)
                continue;
            // A second match is refused instead of one of the two being picked silently.
            if (result.Document)
                Fail("it is a PNG picture with two saved explorations in it.");
            result.Document = TextOf(type, data.substr(end + 1));
        }
        if (!result.Document)
            Fail("it is a PNG picture without a saved exploration in it.");
    } catch (const Fault& fault) {
        // Drops any document found before a later chunk failed, so Document and Problem are never
        // both set.
        result.Document.reset();
        result.Problem = fault.Sentence;
    }
    return result;
}
