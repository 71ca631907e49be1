#pragma once
// Reads a movie back with FFmpeg's decoders, independently of the writer: its frames, as pictures
// where they are RGB, its comment tag, and its sound.

#include <cstdint>
#include <string>
#include <vector>

#include "color.h"

struct DecodedMovie {
    bool Opened = false;
    std::string Problem;
    std::string Codec;    // the decoder's name: "ffv1", "h264", "vp9", "gif"
    std::string Comment;  // the container's comment tag
    double FramesPerSecond = 0;
    std::int64_t FrameCount = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    // Every frame as 0x00BBGGRR, row-major, when the decoder gives packed RGB (FFV1) or a palette
    // (GIF); empty otherwise.
    std::vector<std::vector<TColor>> Pictures;
};

DecodedMovie DecodeMovie(const std::string& path);

struct DecodedSound {
    std::string Codec;
    int Rate = 0;
    int Channels = 0;
    std::vector<float> Samples;  // the first channel, at full scale 1
};

// The first sound stream, every sample its decoder gives (FFmpeg drops the priming the container
// marks); an empty Codec when the movie has none.
DecodedSound DecodeSound(const std::string& path);
