#pragma once
// The picture as sound: the columns become time from left to right and every row a sine
// oscillator, row y at 55 x 2^(6 x (499 - y) / 499) Hz (six octaves, the top row highest), as loud
// as the log of its count in the column. What chaosgame-render --picture-wav writes and the
// window's export makes, by the same code.
//
// Loudness: the amplitude of row y at column x is log(1 + hits) / log(1 + the largest count),
// reached at the middle of the column's stretch of time and joined linearly to the next column's
// (held before the first middle and after the last), so a row fades in and out without clicks.
// Each oscillator's phase runs on from column to column as if it had never stopped: at every
// column it is worked out afresh from the sample's time (row_sines.h), so no rounding builds up
// over a long file. The sum of the oscillators is then scaled so that its peak is -1 dBFS; a
// picture without hits is silence.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "chaos_model.h"
#include "row_sines.h"

inline constexpr std::int32_t PictureSoundRate = 44100;
inline constexpr std::int32_t PictureSoundMinSeconds = 1;
inline constexpr std::int32_t PictureSoundMaxSeconds = 600;
inline constexpr std::int32_t PictureSoundDefaultSeconds = 20;
// The peak of the sound: -1 dBFS, 10^(-1/20).
inline constexpr double PictureSoundPeak = 0.89125093813374556;

// Told how far the rendering has come, from 0 to 1, at every column; false stops it.
using PictureSoundProgress = std::function<bool(double fraction)>;

// The picture's sound, `seconds` (PictureSoundMinSeconds to PictureSoundMaxSeconds) long: exactly
// seconds x 44100 mono samples at full scale 1, in `samples`. False, with `error`, for a duration
// out of range or when `progress` stopped it ("the export was cancelled").
bool RenderPictureSound(const TChaosModel& model, std::int32_t seconds, std::vector<float>& samples, std::string& error,
                        const PictureSoundProgress& progress = {});

// The same, written as a 16-bit stereo 44.1 kHz WAV file at `wavPath` (both channels alike).
// `wavPath` is created or truncated and left as it stands on a failure, so a caller that wants
// the file whole or not at all gives it a staged file. Safe to call on a thread of its own with a
// model that nobody changes meanwhile.
bool WritePictureWav(const TChaosModel& model, std::int32_t seconds, const std::string& wavPath, std::string& error,
                     const PictureSoundProgress& progress = {});
