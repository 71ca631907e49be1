#pragma once
// The rows of the picture as sine oscillators, row y at RowFrequency(y): the picture as sound
// (picture_sound.h) and a sweep movie's soundtrack (sweep_soundtrack.h) are both made of them.
//
// Every oscillator's phase is that of a sine that started at sample 0 and never stopped: at the
// start of each stretch it is worked out afresh from the sample's number, so nothing builds up
// over a long sound, and within the stretch it turns sample by sample, four oscillators at a time
// in SSE2 or NEON registers (the same IEEE operations on every processor).

#include <cstdint>
#include <vector>

#include "chaos_model.h"

// The frequency of row y in Hz: 55 x 2^(6 x (499 - y) / 499), six octaves, the top row highest.
double RowFrequency(std::int32_t y);

class RowSines {
public:
    explicit RowSines(std::int32_t sampleRate);

    // Adds to out[0 .. count) the samples `start` to `start + count` of every row whose amplitude
    // is not 0 at both ends: row y's goes linearly from from[y] at `start` by slope[y] a sample.
    // `from` and `slope` hold a value per row.
    void Add(const std::vector<double>& from, const std::vector<double>& slope, std::int64_t start, std::int64_t count,
             double* out);

    std::int32_t SampleRate() const { return sampleRate_; }

private:
    std::int32_t sampleRate_;
    std::vector<double> cos_, sin_;  // the rotation of one sample, per row
};
