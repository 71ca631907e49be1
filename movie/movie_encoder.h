#pragma once
// The FFmpeg side of a movie, one picture at a time on the caller's thread: container, codec and
// pixel conversion for each format. MovieWriter runs it on its encoder thread.

#include <cstdint>
#include <memory>
#include <string>

#include "color.h"
#include "movie_format.h"

class MovieEncoder {
public:
    // Opens `file` (created or truncated) and writes the header with `comment` as the comment
    // tag. Null, with `error`, when the codec or the file cannot be opened.
    // With `soundtrack` the movie also holds a sound stream, mono, fed by EncodeSound: AAC in
    // .mp4, Opus in .webm, FLAC in .mkv, at SoundtrackRate(format); a .gif holds no sound and is
    // refused.
    static std::unique_ptr<MovieEncoder> Open(const std::string& file, MovieFormat format, int fps,
                                              const std::string& comment, std::string& error, bool soundtrack = false);
    // The sound's sample rate in a movie of `format`: 48,000 Hz for Opus, which takes no 44,100,
    // 44,100 Hz otherwise.
    static std::int32_t SoundtrackRate(MovieFormat format);
    ~MovieEncoder();
    MovieEncoder(const MovieEncoder&) = delete;
    MovieEncoder& operator=(const MovieEncoder&) = delete;

    // One 500 x 500 picture, row-major 0x00BBGGRR.
    bool Encode(const TColor* pixels, std::string& error);
    // The next `count` samples of the soundtrack, mono at full scale 1 (a movie opened with one).
    bool EncodeSound(const float* samples, std::int64_t count, std::string& error);
    // Drains the codec and writes the trailer; the file is then complete and closed.
    bool Close(std::string& error);

private:
    struct State;
    explicit MovieEncoder(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};
