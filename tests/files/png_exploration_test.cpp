// The exploration in a PNG picture: found in each kind of text chunk, and every damaged or hostile
// picture refused with its reason before its declared sizes are believed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <zlib.h>

#include "exploration.h"
#include "png_exploration.h"

namespace {

// The keyword that marks the text chunk holding the exploration.
const std::string Keyword = "chaos-game-exploration";
const std::string Document = "{\"format\": \"chaos-game-exploration\"}\n";

// Most significant byte first, as PNG writes its lengths and checksums.
std::string BigEndian(std::uint32_t value)
{
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

// A chunk is its data's length, its type, the data, and a CRC-32 taken over the type and the data.
std::string Chunk(const std::string& type, const std::string& data)
{
    const std::string body = type + data;
    return BigEndian(std::uint32_t(data.size())) + body +
           BigEndian(std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

// zlib data, as used in zTXt and compressed iTXt chunks; the return code is not checked.
std::string Compressed(const std::string& text)
{
    uLongf size = compressBound(uLong(text.size()));
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
             uLong(text.size()));
    packed.resize(size);
    return packed;
}

// The eight bytes every PNG file starts with, then the header of a 1 by 1 picture.
const std::string Signature("\x89PNG\r\n\x1a\n", 8);
const std::string Header = Chunk("IHDR", BigEndian(1) + BigEndian(1) + std::string("\x08\x02\0\0\0", 5));
// Four zero bytes of compressed image data, then the closing IEND chunk.
const std::string Ending = Chunk("IDAT", Compressed(std::string(4, '\0'))) + Chunk("IEND", "");

// The text chunks go between the header and the image data, so the header is always first.
std::string Png(const std::string& chunks)
{
    return Signature + Header + chunks + Ending;
}

std::string Text(const std::string& text)
{
    return Chunk("tEXt", Keyword + '\0' + text);
}

// After the keyword's NUL comes one byte for the compression method, 0, and then the compressed
// text.
std::string ZText(const std::string& text)
{
    return Chunk("zTXt", Keyword + '\0' + '\0' + Compressed(text));
}

// After the keyword come the compression flag, the method, the language tag "en" with its NUL, and
// an empty translated keyword with its NUL.
std::string IText(const std::string& text, bool compressed)
{
    return Chunk("iTXt", Keyword + '\0' + char(compressed) + '\0' + "en" + '\0' + '\0' +
                             (compressed ? Compressed(text) : text));
}

TEST(PngExploration, TheDocumentIsFoundInEachKindOfTextChunk)
{
    struct Case {
        const char* Kind;
        std::string Picture;
        std::string Document;
    };
    const Case cases[] = {
        {"tEXt", Png(Text(Document)), Document},
        {"zTXt", Png(ZText(Document)), Document},
        {"iTXt", Png(IText(Document, false)), Document},
        {"compressed iTXt", Png(IText(Document, true)), Document},
        {"among other chunks", Png(Chunk("tEXt", "Software\0Qt") + ZText(Document) + Chunk("tIME", "1234567")),
         Document},
        // tEXt holds Latin-1, and the document is read as UTF-8.
        {"Latin-1 in tEXt", Png(Text("caf\xE9")), "caf\xC3\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Kind);
        const PngExploration read = ExplorationInPng(c.Picture, Keyword);
        ASSERT_TRUE(read.Document) << read.Problem;
        EXPECT_EQ(*read.Document, c.Document);
    }
}

TEST(PngExploration, ADamagedOrHostilePictureIsRefusedWithItsReason)
{
    const std::string good = Png(ZText(Document));
    std::string badChecksum = good;
    // Flipping one bit inside the chunk means its stored CRC no longer matches.
    badChecksum[Signature.size() + Header.size() + 12] ^= 1;  // a byte of the keyword
    // A zlib bomb: a few kilobytes that unpack to far more than any exploration.
    const std::string bomb = Png(ZText(std::string(ExplorationMaxBytes + 1, ' ')));
    // The length claims 2^30 bytes but only the keyword follows, so the reader must find the
    // picture cut short rather than reserve that much.
    const std::string hugeChunk = Signature + Header + BigEndian(1u << 30) + "zTXt" + Keyword + '\0';
    struct Case {
        const char* Fault;
        std::string Picture;
        const char* Problem;  // a part of the sentence
    };
    // The IEND chunk is 12 bytes with no data, so "no ending" drops exactly it; "cut inside a
    // chunk" keeps 20 bytes past the header, which stops partway through the zTXt chunk's data.
    const Case cases[] = {
        {"a chunk declaring a gigabyte", hugeChunk, "cut short (a chunk declares 1073741824 bytes"},
        {"a chunk declaring 4 GB", Signature + Header + BigEndian(0xFFFFFFFFu) + "zTXt" + Keyword,
         "beyond what PNG allows"},
        {"a wrong checksum", badChecksum, "a chunk's checksum is wrong"},
        {"two explorations", Png(ZText(Document) + Text(Document)), "two saved explorations"},
        {"a text unpacking beyond the largest exploration", bomb, "larger than any exploration"},
        {"a corrupt compressed text", Png(Chunk("zTXt", Keyword + '\0' + '\0' + "garbage")), "corrupt or cut short"},
        {"no ending", good.substr(0, good.size() - 12), "cut short"},
        {"cut inside a chunk", good.substr(0, Signature.size() + Header.size() + 20), "cut short"},
        {"no header first", Signature + ZText(Document) + Ending, "does not start with its header"},
        {"no exploration", Png(Chunk("tEXt", "Software\0Qt")), "without a saved exploration"},
        {"another keyword", Png(Chunk("tEXt", Keyword + "s" + '\0' + Document)), "without a saved exploration"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Fault);
        const PngExploration read = ExplorationInPng(c.Picture, Keyword);
        EXPECT_FALSE(read.Document);
        // Each picture is refused, and the reason is checked by a part of its sentence.
        EXPECT_NE(read.Problem.find(c.Problem), std::string::npos) << read.Problem;
    }
}

}  // namespace
