/*
 * Renders the picture one stretch at a time into a single mono buffer, where each stretch lies
 * between two column middles. For each stretch it finds every row's amplitude at the first sample
 * and its change per sample, and RowSines turns those into the stretch's sound. The whole buffer
 * is then scaled to PictureSoundPeak. WritePictureWav renders first and only then opens the file,
 * copying the mono samples to both channels block by block. Progress is asked at each column and
 * once at the end; a false answer returns the cancellation error.
 */
#include "picture_sound.h"

#include <algorithm>
#include <cmath>

#include "row_sines.h"
#include "wav_writer.h"

namespace {

// The first sample of stretch k, between the middles of columns k - 1 and k (k = 0: before the
// first middle; k = 500: after the last). Column x's middle lies at sample (x + 0.5) x N / 500 -
// 0.5, so stretch k starts at ceil(((2k - 1) N - 500) / 1000).
std::int64_t StretchStart(std::int32_t k, std::int64_t samples)
{
    if (k <= 0)
        return 0;
    if (k > PictureSize)
        return samples;
    // For one second (N = 44100) and k = 1: (44100 - 500 + 999) / 1000 = 44, the first sample
    // after column 0's middle at 43.6.
    const std::int64_t numerator = (2 * std::int64_t(k) - 1) * samples - PictureSize;
    return std::clamp<std::int64_t>((numerator + 999) / 1000, 0, samples);
}

}  // namespace

bool RenderPictureSound(const TChaosModel& model, std::int32_t seconds, std::vector<float>& samples, std::string& error,
                        const PictureSoundProgress& progress)
{
    if (seconds < PictureSoundMinSeconds || seconds > PictureSoundMaxSeconds) {
        error = "the picture sounds for " + std::to_string(PictureSoundMinSeconds) + " to " +
                std::to_string(PictureSoundMaxSeconds) + " seconds, not " + std::to_string(seconds);
        return false;
    }
    const std::int64_t total = std::int64_t(seconds) * PictureSoundRate;
    samples.assign(std::size_t(total), 0.0f);

    std::int32_t largest = 0;
    for (const std::int32_t hits : model.HitGrid)
        largest = std::max(largest, hits);
    const auto cancelled = [&error] {
        error = "the export was cancelled";
        return false;
    };
    // A picture without hits stays all zeros, and progress is still told 1.0. The test also keeps
    // log1p(largest) below from being zero.
    if (largest <= 0)
        return !progress || progress(1.0) || cancelled();
    const double logLargest = std::log1p(double(largest));
    const auto amplitudes = [&](std::int32_t x, std::vector<double>& amp) {
        // Clamping makes k = 500 read column 499 again, so the last stretch holds that column's
        // amplitude.
        const std::int32_t column = std::clamp(x, 0, PictureSize - 1);
        for (std::int32_t y = 0; y < PictureSize; ++y)
            amp[std::size_t(y)] = std::log1p(double(std::max(model.Cell(column, y), 0))) / logLargest;
    };

    RowSines sines(PictureSoundRate);
    const double columnsPerSample = double(PictureSize) / double(total);
    std::vector<double> amp0(PictureSize), amp1(PictureSize), from(PictureSize), slope(PictureSize);
    std::vector<double> stretch;
    // amp1 starts as column 0, so at k = 0 the swap leaves column 0 in both buffers and the first
    // stretch is held.
    amplitudes(0, amp1);
    for (std::int32_t k = 0; k <= PictureSize; ++k) {
        if (progress && !progress(double(k) / (PictureSize + 1)))
            return cancelled();
        amp0.swap(amp1);
        amplitudes(k, amp1);
        const std::int64_t start = StretchStart(k, total), end = StretchStart(k + 1, total);
        if (end <= start)
            continue;
        // Where `start` lies between the two middles, as a fraction of a column; before the first
        // middle and after the last the amplitude is held (both ends alike).
        const bool held = k == 0 || k == PictureSize;
        // For k = 1, N = 44100 and start = 44: 44.5 x 500 / 44100 - 0.5 - 0 is about 0.0045, just
        // past column 0's middle.
        const double startInColumns = held ? 0.0 : (double(start) + 0.5) * columnsPerSample - 0.5 - (k - 1);
        for (std::size_t y = 0; y < std::size_t(PictureSize); ++y) {
            const double perColumn = amp1[y] - amp0[y];
            from[y] = amp0[y] + startInColumns * perColumn;
            // The change per column times columns per sample gives the change per sample.
            slope[y] = held ? 0.0 : perColumn * columnsPerSample;
        }
        stretch.assign(std::size_t(end - start), 0.0);
        // The absolute start sample is passed along, as well as the stretch's length.
        sines.Add(from, slope, start, end - start, stretch.data());
        for (std::int64_t n = start; n < end; ++n)
            samples[std::size_t(n)] = float(stretch[std::size_t(n - start)]);
    }

    float peak = 0.0f;
    for (const float sample : samples)
        peak = std::max(peak, std::abs(sample));
    // A peak of 2.0 gives a scale of about 0.446; an all-zero result is left unscaled.
    if (peak > 0.0f) {
        const double scale = PictureSoundPeak / double(peak);
        for (float& sample : samples)
            sample = float(double(sample) * scale);
    }
    return !progress || progress(1.0) || cancelled();
}

bool WritePictureWav(const TChaosModel& model, std::int32_t seconds, const std::string& wavPath, std::string& error,
                     const PictureSoundProgress& progress)
{
    std::vector<float> samples;
    if (!RenderPictureSound(model, seconds, samples, error, progress))
        return false;
    WavWriter writer;
    // Rendering comes before opening, so a bad duration or a cancelled render leaves the file
    // untouched.
    if (!writer.Open(wavPath, PictureSoundRate, error))
        return false;
    constexpr std::size_t blockFrames = 4096;
    std::vector<float> stereo(2 * blockFrames);
    // Twenty seconds (882000 samples) make 215 blocks of 4096 and a last block of 1360 frames.
    // Only the first `frames` pairs of the reused buffer are written.
    for (std::size_t at = 0; at < samples.size(); at += blockFrames) {
        const std::size_t frames = std::min(blockFrames, samples.size() - at);
        for (std::size_t i = 0; i < frames; ++i)
            stereo[2 * i] = stereo[2 * i + 1] = samples[at + i];
        if (!writer.Write(stereo.data(), std::int32_t(frames), error))
            return false;
    }
    // The result of Finish decides the outcome, so a failure while completing the file is reported
    // too.
    return writer.Finish(error);
}
