/*
 * Reads a whole file into memory and checks it as a RIFF WAVE holding 16-bit PCM, returning the
 * decoded samples or, in Problem, the first disagreement found. ReadWav walks the chunks in file
 * order, so the format chunk must come before the data chunk, every chunk must fit in the file,
 * and an odd-sized chunk is followed by one pad byte. WavContents carries the result, and its
 * Frames, Seconds and Peak derive from Channels, Rate and the interleaved Samples, giving 0 while
 * those are unset.
 */
#pragma once
// A 16-bit PCM WAV file read back strictly: every size in it must agree with the file's length
// and with the format, as players that trust the header need.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace sound_test {

struct WavContents {
    std::string Problem;  // empty when the file is well formed
    int Channels = 0, Rate = 0, Bits = 0;
    std::vector<float> Samples;  // interleaved, full scale 1

    // Counts whole frames: 44100 samples over 2 channels give 22050, and no channels give 0
    // instead of a division by zero.
    std::size_t Frames() const { return Channels > 0 ? Samples.size() / std::size_t(Channels) : 0; }
    double Seconds() const { return Rate > 0 ? double(Frames()) / Rate : 0.0; }
    double Peak() const
    {
        double peak = 0.0;
        for (const float s : Samples)
            peak = std::max(peak, double(std::abs(s)));
        return peak;
    }
};

inline WavContents ReadWav(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> b{std::istreambuf_iterator<char>(in), {}};
    // Little-endian readers with no bounds check of their own: each call below comes after a size
    // check that covers the bytes it reads.
    const auto u16 = [&](std::size_t at) { return unsigned(b[at] | b[at + 1] << 8); };
    const auto u32 = [&](std::size_t at) { return std::uint32_t(u16(at) | u16(at + 2) << 16); };
    WavContents wav;
    const auto problem = [&](const std::string& what) {
        wav.Problem = what;
        return wav;
    };
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return problem("not a RIFF WAVE file");
    // The RIFF size counts everything after its own 8 bytes, so a 1044-byte file must state 1036.
    if (u32(4) != b.size() - 8)
        return problem("the RIFF size " + std::to_string(u32(4)) + " is not the file's " + std::to_string(b.size()) +
                       " bytes less 8");
    bool haveFormat = false, haveData = false;
    std::size_t at = 12;
    while (at + 8 <= b.size()) {
        const std::uint32_t size = u32(at + 4);
        const std::string tag(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + 4));
        if (at + 8 + size > b.size())
            return problem("the chunk '" + tag + "' runs past the end of the file");
        if (tag == "fmt ") {
            if (size < 16 || u16(at + 8) != 1)
                return problem("the format is not PCM");
            wav.Channels = int(u16(at + 10));
            wav.Rate = int(u32(at + 12));
            wav.Bits = int(u16(at + 22));
            // Bytes per frame: 2 channels of 16 bits give 4, so at 44100 Hz the stated byte rate
            // must be 176400.
            const unsigned frameBytes = unsigned(wav.Channels * wav.Bits / 8);
            if (u16(at + 20) != frameBytes || u32(at + 16) != std::uint32_t(wav.Rate) * frameBytes)
                return problem("the block alignment or byte rate disagrees with the format");
            haveFormat = true;
        } else if (tag == "data") {
            if (!haveFormat || wav.Bits != 16 || wav.Channels <= 0)
                return problem("samples without a 16-bit format before them");
            if (size % (2u * unsigned(wav.Channels)) != 0)
                return problem("the data is not whole frames");
            for (std::size_t s = at + 8; s < at + 8 + size; s += 2)
                wav.Samples.push_back(float(std::int16_t(u16(s))) / 32768.0f);
            haveData = true;
        }
        // Chunks keep even lengths: after a 5-byte chunk the next one starts 8 + 5 + 1 = 14 bytes
        // on.
        at += 8 + size + (size & 1);
    }
    if (at != b.size())
        return problem("bytes after the last chunk");
    if (!haveData)
        return problem("no samples");
    return wav;
}

}  // namespace sound_test
