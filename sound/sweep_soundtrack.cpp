/*
 * Turns each movie frame's row hit counts into that frame's mono samples. AddFrame scales the
 * counts on a log scale against the frame's busiest row and keeps their sum within the peak. It
 * then hands RowSines a start amplitude and a per-sample slope for each row, running from the last
 * frame's level to this one's. The sample span comes from SamplesAfter of the frame counter, so
 * frames must be added in order.
 */
#include "sweep_soundtrack.h"

#include <algorithm>
#include <cmath>

#include "chaos_model.h"
#include "picture_sound.h"

SweepSoundtrack::SweepSoundtrack(std::int32_t fps, std::int32_t sampleRate)
    : fps_(std::max(fps, 1)), sines_(sampleRate), last_(PictureSize, -1.0), target_(PictureSize), slope_(PictureSize)
{}

std::int64_t SweepSoundtrack::SamplesAfter(std::int64_t frames) const
{
    // Taking the floor of the whole product, rather than adding a rounded length for each frame,
    // keeps the total exact: at 48,000 Hz and 7 fps, frames end at 6,857, 13,714 and 20,571
    // samples.
    return frames * sines_.SampleRate() / fps_;
}

void SweepSoundtrack::AddFrame(const std::vector<std::int64_t>& rowHits, std::vector<float>& samples)
{
    std::int64_t largest = 0;
    for (std::size_t y = 0; y < std::size_t(PictureSize) && y < rowHits.size(); ++y)
        largest = std::max(largest, rowHits[y]);
    double sum = 0.0;
    for (std::size_t y = 0; y < std::size_t(PictureSize); ++y) {
        const std::int64_t hits = y < rowHits.size() ? std::max<std::int64_t>(rowHits[y], 0) : 0;
        // log1p sends 0 hits to 0 and the busiest row to 1. With 9 hits against a largest of 99,
        // the amplitude is log 10 / log 100 = 0.5. A frame with no hits gives every row 0.
        target_[y] = largest > 0 ? std::log1p(double(hits)) / std::log1p(double(largest)) : 0.0;
        sum += target_[y];
    }
    // Never above a sum of 1, and so never above the peak: a mix of two frames' amplitudes keeps
    // that bound.
    const double scale = PictureSoundPeak / std::max(sum, 1.0);
    for (double& amplitude : target_)
        amplitude *= scale;

    const std::int64_t start = SamplesAfter(frames_), end = SamplesAfter(frames_ + 1);
    const std::int64_t count = end - start;
    // last_ starts at -1, so a negative first entry means no frame has been added yet.
    if (last_[0] < 0.0)
        last_ = target_;  // the first frame starts as it sounds
    for (std::size_t y = 0; y < std::size_t(PictureSize); ++y)
        slope_[y] = count > 0 ? (target_[y] - last_[y]) / double(count) : 0.0;
    // When count is 0, nothing is appended, but frames_ still advances, so later frames stay on
    // their sample spans.
    mix_.assign(std::size_t(std::max<std::int64_t>(count, 0)), 0.0);
    sines_.Add(last_, slope_, start, count, mix_.data());
    for (const double sample : mix_)
        samples.push_back(float(sample));
    last_ = target_;
    ++frames_;
}

std::vector<std::int64_t> RowHitsOfGrid(const std::int32_t* grid)
{
    std::vector<std::int64_t> rows(PictureSize, 0);
    for (std::int32_t x = 0; x < PictureSize; ++x) {
        // Column x starts x * PictureSize counts in, so grid must hold PictureSize * PictureSize
        // values.
        const std::int32_t* column = grid + std::size_t(x) * PictureSize;
        for (std::int32_t y = 0; y < PictureSize; ++y)
            rows[std::size_t(y)] += column[y];
    }
    return rows;
}
