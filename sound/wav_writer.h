#pragma once
// A 16-bit stereo PCM WAV file written as it is rendered: the samples go out block by block, and
// the header, whose sizes are known only at the end, is written again when the file is finished.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class WavWriter {
public:
    WavWriter() = default;
    // Closes a file that was not finished, as it stands.
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Creates or truncates `path`. False, with the reason in `error`.
    bool Open(const std::string& path, std::int32_t sampleRate, std::string& error);
    // Interleaved stereo at full scale 1, rounded to the nearest 16-bit sample and clamped.
    bool Write(const float* stereo, std::int32_t frames, std::string& error);
    // Puts the sizes in the header and closes the file.
    bool Finish(std::string& error);

private:
    bool WriteHeader(std::string& error);
    bool Failed(std::string& error);

    std::FILE* file_ = nullptr;
    std::int32_t sampleRate_ = 0;
    std::uint64_t dataBytes_ = 0;
    std::vector<unsigned char> bytes_;
};
