/*
 * Writes an RGB PNG to a stdio stream one row at a time. The signature, IHDR, pHYs and text chunks
 * go out first. Each row then gets a filter byte of 0 and goes into a single deflate stream, whose
 * output is cut into IDAT chunks of at most 64 KiB, and IEND ends the file. ChunkWriter frames
 * each chunk with its length and CRC, and StreamedPngWorkingBytes estimates the memory this path
 * holds at once.
 */
#include "streamed_png.h"

#include <zlib.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace {

class ChunkWriter {
public:
    explicit ChunkWriter(std::FILE* out) : out_(out) {}

    // A chunk is its big-endian length, its type, its data and a CRC-32 that covers the type and
    // data but not the length.
    bool Write(const char type[4], const std::uint8_t* data, std::size_t size)
    {
        std::array<std::uint8_t, 8> head;
        PutBigEndian(head.data(), std::uint32_t(size));
        std::memcpy(head.data() + 4, type, 4);
        uLong crc = crc32(0L, head.data() + 4, 4);
        // An empty chunk such as IEND passes null data, and this check keeps it out of crc32.
        if (size > 0)
            crc = crc32(crc, data, uInt(size));
        std::array<std::uint8_t, 4> tail;
        PutBigEndian(tail.data(), std::uint32_t(crc));
        return Put(head.data(), head.size()) && Put(data, size) && Put(tail.data(), tail.size());
    }
    bool Put(const std::uint8_t* data, std::size_t size)
    {
        // A zero-sized write succeeds without touching the stream, so empty chunks may pass a null
        // pointer.
        return size == 0 || std::fwrite(data, 1, size, out_) == size;
    }
    static void PutBigEndian(std::uint8_t* at, std::uint32_t value)
    {
        at[0] = std::uint8_t(value >> 24);
        at[1] = std::uint8_t(value >> 16);
        at[2] = std::uint8_t(value >> 8);
        at[3] = std::uint8_t(value);
    }

private:
    std::FILE* out_;
};

// Largest IDAT payload, and also the size of the deflate output buffer.
constexpr std::size_t IdatSize = 1 << 16;

bool TextChunk(ChunkWriter& chunks, const PngText& text)
{
    // tEXt and zTXt data start with the keyword and a zero separator; zTXt then adds a
    // compression-method byte of 0.
    std::vector<std::uint8_t> data(text.Keyword.begin(), text.Keyword.end());
    data.push_back(0);
    if (!text.Compressed) {
        data.insert(data.end(), text.Text.begin(), text.Text.end());
        return chunks.Write("tEXt", data.data(), data.size());
    }
    data.push_back(0);  // deflate
    // compressBound gives the worst-case size so that compress2 cannot run out of room, and the
    // buffer is cut back to the real size afterwards.
    uLongf packed = compressBound(uLong(text.Text.size()));
    const std::size_t start = data.size();
    data.resize(start + packed);
    if (compress2(data.data() + start, &packed, reinterpret_cast<const Bytef*>(text.Text.data()),
                  uLong(text.Text.size()), Z_BEST_COMPRESSION) != Z_OK)
        return false;
    data.resize(start + packed);
    return chunks.Write("zTXt", data.data(), data.size());
}

}  // namespace

// For width 1000 and bits 16: a 6001-byte row plus 65536 for the output buffer plus 2 × 131072 for
// deflate comes to 333681 bytes.
std::uint64_t StreamedPngWorkingBytes(std::int32_t width, std::int32_t bits)
{
    // The row with its filter byte, the compressed output buffer, and deflate's window and tables
    // at the default memory level (zlib.h: (1 << (windowBits + 2)) + (1 << (memLevel + 9))).
    return 1 + std::uint64_t(width) * 3 * std::uint64_t(bits / 8) + IdatSize + (1u << 17) + (1u << 17);
}

bool WriteStreamedPng(std::FILE* out, std::int32_t width, std::int32_t height, std::int32_t bits,
                      const std::vector<PngText>& texts, const PngRowSource& rowOf, std::string& error,
                      const std::function<bool()>& stopRequested)
{
    ChunkWriter chunks(out);
    const auto failedWrite = [&] {
        error = std::string("the picture could not be written: ") + std::strerror(errno);
        return false;
    };
    static constexpr std::uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!chunks.Put(Signature, sizeof Signature))
        return failedWrite();
    // The 13 IHDR bytes are width, height, bit depth and colour type, with compression, filter and
    // interlace left at 0.
    std::uint8_t header[13] = {};
    ChunkWriter::PutBigEndian(header, std::uint32_t(width));
    ChunkWriter::PutBigEndian(header + 4, std::uint32_t(height));
    header[8] = std::uint8_t(bits);
    header[9] = 2;  // RGB
    if (!chunks.Write("IHDR", header, sizeof header))
        return failedWrite();
    constexpr std::uint32_t DotsPerMetre = 3780;  // 96 dots per inch, as the picture's PNG
    std::uint8_t physical[9] = {};
    ChunkWriter::PutBigEndian(physical, DotsPerMetre);
    ChunkWriter::PutBigEndian(physical + 4, DotsPerMetre);
    physical[8] = 1;  // metres
    if (!chunks.Write("pHYs", physical, sizeof physical))
        return failedWrite();
    for (const PngText& text : texts)
        if (!TextChunk(chunks, text)) {
            // TextChunk fails either in compress2 or in a write, and ferror tells which of the two
            // it was.
            if (std::ferror(out))
                return failedWrite();
            error = "the picture's text could not be compressed";
            return false;
        }

    z_stream stream{};
    if (deflateInit(&stream, Z_DEFAULT_COMPRESSION) != Z_OK) {
        error = "the picture could not be compressed (zlib)";
        return false;
    }
    // One filter byte and width × 3 samples of bits/8 bytes each, for example 1 + 1000 × 3 × 2 =
    // 6001.
    std::vector<std::uint8_t> row(1 + std::size_t(width) * 3 * std::size_t(bits / 8));
    std::vector<std::uint8_t> packed(IdatSize);
    bool ok = true;
    // Compresses what is in the stream's input, writing full IDAT chunks as they fill.
    const auto drain = [&](int flush) {
        int result = Z_OK;
        do {
            stream.next_out = packed.data();
            stream.avail_out = uInt(packed.size());
            result = deflate(&stream, flush);
            const std::size_t made = packed.size() - stream.avail_out;
            if (result == Z_STREAM_ERROR || (made > 0 && !chunks.Write("IDAT", packed.data(), made)))
                return false;
        } while (stream.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
        return true;
    };
    for (std::int32_t y = 0; ok && y < height; ++y) {
        // Checked before each row, so stopping frees deflate's memory and returns with the file
        // cut short.
        if (stopRequested && stopRequested()) {
            deflateEnd(&stream);
            error = "stopped before the end";
            return false;
        }
        row[0] = 0;  // filter "none"
        // The row buffer can be reused for the next row because drain returns only once avail_out
        // is nonzero, which with Z_NO_FLUSH means deflate has taken all of the input.
        rowOf(y, row.data() + 1);
        stream.next_in = row.data();
        stream.avail_in = uInt(row.size());
        ok = drain(Z_NO_FLUSH);
    }
    // Z_FINISH flushes what deflate still holds into the last IDAT chunks.
    ok = ok && drain(Z_FINISH);
    deflateEnd(&stream);
    // fflush brings a buffered write error out here rather than at a later fclose.
    if (!ok || !chunks.Write("IEND", nullptr, 0) || std::fflush(out) != 0)
        return failedWrite();
    return true;
}
