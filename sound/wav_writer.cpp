/*
 * Opening writes a 44-byte PCM header with sizes of 0, each Write appends a block as 16-bit
 * little-endian samples and adds to dataBytes_, and Finish seeks back to rewrite the header with
 * the real sizes before closing. Each step sets errno to 0 before its call, so Failed reports that
 * call's error, with EIO when the call failed without setting errno.
 */
#include "wav_writer.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace {

constexpr std::uint32_t Channels = 2;
constexpr std::uint32_t BytesPerSample = 2;
constexpr std::size_t HeaderBytes = 44;
// The RIFF chunk's size, 32 bits, counts the header after its first 8 bytes and the samples.
constexpr std::uint64_t MaxDataBytes = 0xFFFFFFFFu - (HeaderBytes - 8);

// Stores the low `bytes` bytes of value, least significant first: 16 over 4 bytes gives 0x10, 0,
// 0, 0.
void StoreLittle(unsigned char* at, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i) & 0xFF);
}

}  // namespace

WavWriter::~WavWriter()
{
    if (file_ != nullptr)
        std::fclose(file_);
}

bool WavWriter::Failed(std::string& error)
{
    error = std::strerror(errno != 0 ? errno : EIO);
    return false;
}

bool WavWriter::Open(const std::string& path, std::int32_t sampleRate, std::string& error)
{
    // Opening again closes an earlier file without rewriting its header.
    if (file_ != nullptr)
        std::fclose(file_);
    sampleRate_ = sampleRate;
    dataBytes_ = 0;
    errno = 0;
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr)
        return Failed(error);
    // Sizes of 0 until Finish: a file cut short reads as one without samples.
    return WriteHeader(error);
}

bool WavWriter::WriteHeader(std::string& error)
{
    std::array<unsigned char, HeaderBytes> header{};
    std::memcpy(&header[0], "RIFF", 4);
    // The RIFF size is the 36 header bytes after the first 8 plus the samples, so a file without
    // samples gives 36.
    StoreLittle(&header[4], std::uint32_t(HeaderBytes - 8 + dataBytes_), 4);
    std::memcpy(&header[8], "WAVEfmt ", 8);
    StoreLittle(&header[16], 16, 4);  // the size of a PCM format chunk
    StoreLittle(&header[20], 1, 2);   // PCM
    StoreLittle(&header[22], Channels, 2);
    StoreLittle(&header[24], std::uint32_t(sampleRate_), 4);
    // At 44100 Hz: 44100 × 2 channels × 2 bytes = 176400.
    StoreLittle(&header[28], std::uint32_t(sampleRate_) * Channels * BytesPerSample, 4);  // bytes a second
    StoreLittle(&header[32], Channels * BytesPerSample, 2);                               // bytes a frame
    StoreLittle(&header[34], 8 * BytesPerSample, 2);                                      // bits a sample
    std::memcpy(&header[36], "data", 4);
    StoreLittle(&header[40], std::uint32_t(dataBytes_), 4);
    errno = 0;
    if (std::fwrite(header.data(), 1, header.size(), file_) != header.size())
        return Failed(error);
    return true;
}

bool WavWriter::Write(const float* stereo, std::int32_t frames, std::string& error)
{
    if (file_ == nullptr) {
        error = "the file is not open";
        return false;
    }
    const std::uint64_t bytes = std::uint64_t(std::max(frames, 0)) * Channels * BytesPerSample;
    // Checked before anything is written, so a block that would overflow the 32-bit sizes leaves
    // the file and the count as they were.
    if (dataBytes_ + bytes > MaxDataBytes) {
        error = "the sound is too long for a WAV file";
        return false;
    }
    bytes_.resize(bytes);
    // One 16-bit value for each of the 2 × frames channel samples: 1.0 becomes 32767 and -1.5
    // clamps to -32768. The cast through int32 lets the low two bytes carry the two's-complement
    // value, so -1 is stored as 0xFF, 0xFF.
    for (std::size_t i = 0; i < bytes / BytesPerSample; ++i) {
        const float scaled = std::clamp(stereo[i] * 32767.0f, -32768.0f, 32767.0f);
        StoreLittle(&bytes_[BytesPerSample * i], std::uint32_t(std::int32_t(std::lround(scaled))), 2);
    }
    errno = 0;
    if (std::fwrite(bytes_.data(), 1, bytes_.size(), file_) != bytes_.size())
        return Failed(error);
    // Counted only after the whole block is written, so the header never claims bytes that failed.
    dataBytes_ += bytes;
    return true;
}

bool WavWriter::Finish(std::string& error)
{
    if (file_ == nullptr) {
        error = "the file is not open";
        return false;
    }
    errno = 0;
    // The buffered samples are flushed and the position taken back to offset 0, so WriteHeader
    // overwrites the zero-size header in place.
    bool written = std::fflush(file_) == 0 && std::fseek(file_, 0, SEEK_SET) == 0;
    written = written ? WriteHeader(error) : Failed(error);
    errno = 0;
    // The file is closed even after a failure; a close error replaces the message only when
    // nothing failed before, so the first reason is kept.
    if (std::fclose(file_) != 0 && written)
        written = Failed(error);
    // Cleared so that neither the destructor nor a second Finish closes the file again.
    file_ = nullptr;
    return written;
}
