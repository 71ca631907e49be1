#pragma once
// Writes a movie of 500 x 500 pictures, one after the other, through FFmpeg's libraries. The
// encoder runs on a thread of its own and takes the pictures from a short queue, so that whoever
// paints them goes on with the next one and memory stays the same however long the movie. The
// file appears whole when the movie is finished, or not at all.

#include <cstdint>
#include <memory>
#include <string>

#include "color.h"
#include "movie_format.h"

class MovieWriter {
public:
    MovieWriter();
    // An unfinished movie is cancelled: nothing is left behind.
    ~MovieWriter();
    MovieWriter(const MovieWriter&) = delete;
    MovieWriter& operator=(const MovieWriter&) = delete;

    // Checks the request (MovieRequestProblem) and the output (as every output of ours: never
    // over something that is not a file), stages a temporary file beside it, writes the movie's
    // header with `comment` as its comment tag and starts the encoder. False, with one sentence
    // in `error` and nothing left behind, when any of it fails. With `soundtrack` the movie holds
    // a sound stream too (MovieEncoder::Open), fed by AddFrame.
    bool Open(const std::string& path, int fps, const std::string& comment, std::string& error,
              bool soundtrack = false);
    // The same into a file that the caller has staged and puts in place itself (the renderer
    // commits all its outputs together); `format` is that of the output's name.
    bool OpenStaged(const std::string& stagedFile, MovieFormat format, int fps, const std::string& comment,
                    std::string& error, bool soundtrack = false);

    // Queues one picture, row-major 0x00BBGGRR as ImageSink keeps it, waiting while the queue is
    // full. False once the movie has failed or has been cancelled: the caller may stop painting.
    // In a movie with a soundtrack, `sound` holds the picture's stretch of it (SweepSoundtrack),
    // mono at MovieEncoder::SoundtrackRate.
    bool AddFrame(const TColor* pixels, const float* sound = nullptr, std::int64_t soundSamples = 0);

    // From any thread: the encoder stops at the next picture, AddFrame returns false and Finish
    // leaves no file.
    void Cancel();
    bool Cancelled() const;

    // Encodes what is queued, completes the file and puts it in place (Open) or leaves it
    // complete in the staged file (OpenStaged). False, with `error`, when the movie failed or
    // was cancelled; then no file is left.
    bool Finish(std::string& error);

    // What the movie was opened with: its frame rate, and whether it has a soundtrack and at what
    // sample rate (MovieEncoder::SoundtrackRate).
    int Fps() const;
    bool HasSoundtrack() const;
    std::int32_t SoundtrackRate() const;

    // Pictures encoded so far; from any thread, for a progress display.
    std::int64_t FramesEncoded() const;

    // Pictures waiting in the queue at most.
    static constexpr int QueueLength = 4;

private:
    struct Encoder;
    std::unique_ptr<Encoder> encoder_;
};
