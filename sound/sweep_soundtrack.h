#pragma once
// The soundtrack of a sweep movie, made frame by frame as the frames are: each frame's 1/fps
// seconds sound that frame's rows the way one column of the picture as sound does (row y at
// RowFrequency(y), row_sines.h), as loud as log(1 + the row's hits in the frame): in "alone" mode
// the pass's hits, in "growing" mode the grid's so far; what to count is the caller's.
//
// Loudness: row y's amplitude in a frame is log(1 + hits) / log(1 + the frame's largest row
// count), and the frame's mix is divided by the sum of its amplitudes when that passes 1, then
// set at -1 dBFS, so that no frame can clip, however many rows sound, without a look ahead (the
// movie is encoded as it is swept). The amplitudes glide linearly from the frame before's to the
// frame's own over the frame, so a row comes and goes without a click; the phases run on across
// frames as if the oscillators had never stopped.
//
// Length: after F frames the soundtrack holds floor(F x rate / fps) samples, exactly as long as
// the movie's F frames at fps (to the sample).

#include <cstdint>
#include <vector>

#include "row_sines.h"

class SweepSoundtrack {
public:
    // fps from 1 on; rate in Hz (44,100 for AAC and FLAC, 48,000 for Opus).
    SweepSoundtrack(std::int32_t fps, std::int32_t sampleRate);

    // The next frame's samples, mono at full scale 1, appended to `samples`; rowHits holds the
    // frame's count of each row, 500 of them (negative counts count as 0).
    void AddFrame(const std::vector<std::int64_t>& rowHits, std::vector<float>& samples);

    std::int64_t Frames() const { return frames_; }
    std::int64_t Samples() const { return SamplesAfter(frames_); }

private:
    std::int64_t SamplesAfter(std::int64_t frames) const;

    std::int32_t fps_;
    RowSines sines_;
    std::int64_t frames_ = 0;
    std::vector<double> last_;  // the amplitudes the frame before reached
    std::vector<double> target_, slope_, mix_;
};

// The hits of each row of an x-major grid of 500 x 500 counts: what a frame of a sweep gives the
// soundtrack.
std::vector<std::int64_t> RowHitsOfGrid(const std::int32_t* grid);
