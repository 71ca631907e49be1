#include "picture_sound.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "wav_writer.h"

namespace {

// Two oscillators side by side: one SSE2 or NEON register, the same IEEE operations on every
// processor.
typedef double Pair __attribute__((vector_size(16)));

// Oscillators are rendered four at a time, which keeps two independent chains of rotations in
// flight per sample.
constexpr std::size_t Group = 4;

struct Oscillators {
    std::array<double, PictureSize> Cos{}, Sin{};  // the rotation of one sample, per row
};

// The first sample of stretch k, between the middles of columns k - 1 and k (k = 0: before the
// first middle; k = 500: after the last). Column x's middle lies at sample (x + 0.5) x N / 500 -
// 0.5, so stretch k starts at ceil(((2k - 1) N - 500) / 1000).
std::int64_t StretchStart(std::int32_t k, std::int64_t samples)
{
    if (k <= 0)
        return 0;
    if (k > PictureSize)
        return samples;
    const std::int64_t numerator = (2 * std::int64_t(k) - 1) * samples - PictureSize;
    return std::clamp<std::int64_t>((numerator + 999) / 1000, 0, samples);
}

// Adds the oscillators `rows` (up to Group of them; the rest silent) over samples [start, end)
// into `lanes`, which holds one pair of partial sums per sample. amp0 and amp1 are the rows'
// amplitudes at the stretch's two column middles, `from` the column coordinate of `start`.
void AddGroup(const Oscillators& oscillators, const std::array<std::int32_t, Group>& rows, std::int32_t count,
              const std::vector<double>& amp0, const std::vector<double>& amp1, double columnsPerSample,
              double startInColumns, std::int64_t start, std::int64_t end, std::vector<Pair>& lanes)
{
    double re[Group] = {}, im[Group] = {}, c[Group] = {}, s[Group] = {}, a[Group] = {}, da[Group] = {};
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t y = rows[std::size_t(i)];
        // The phase at `start`, from the sample's time: whole cycles taken away before the angle.
        const double cycles = RowFrequency(y) * double(start) / PictureSoundRate;
        const double angle = 2.0 * std::numbers::pi * (cycles - std::floor(cycles));
        re[i] = std::cos(angle);
        im[i] = std::sin(angle);
        c[i] = oscillators.Cos[std::size_t(y)];
        s[i] = oscillators.Sin[std::size_t(y)];
        const double slope = amp1[std::size_t(y)] - amp0[std::size_t(y)];
        a[i] = amp0[std::size_t(y)] + startInColumns * slope;
        da[i] = slope * columnsPerSample;
    }
    Pair re0 = {re[0], re[1]}, re1 = {re[2], re[3]}, im0 = {im[0], im[1]}, im1 = {im[2], im[3]};
    const Pair c0 = {c[0], c[1]}, c1 = {c[2], c[3]}, s0 = {s[0], s[1]}, s1 = {s[2], s[3]};
    Pair a0 = {a[0], a[1]}, a1 = {a[2], a[3]};
    const Pair da0 = {da[0], da[1]}, da1 = {da[2], da[3]};
    Pair* out = lanes.data();
    for (std::int64_t n = 0; n < end - start; ++n) {
        out[n] += a0 * im0 + a1 * im1;
        const Pair nextRe0 = re0 * c0 - im0 * s0, nextRe1 = re1 * c1 - im1 * s1;
        im0 = re0 * s0 + im0 * c0;
        im1 = re1 * s1 + im1 * c1;
        re0 = nextRe0;
        re1 = nextRe1;
        a0 += da0;
        a1 += da1;
    }
}

}  // namespace

double RowFrequency(std::int32_t y)
{
    return 55.0 * std::exp2(6.0 * double(PictureSize - 1 - y) / double(PictureSize - 1));
}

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
    if (largest <= 0)
        return !progress || progress(1.0) || cancelled();
    const double logLargest = std::log1p(double(largest));
    Oscillators oscillators;
    for (std::int32_t y = 0; y < PictureSize; ++y) {
        const double step = 2.0 * std::numbers::pi * RowFrequency(y) / PictureSoundRate;
        oscillators.Cos[std::size_t(y)] = std::cos(step);
        oscillators.Sin[std::size_t(y)] = std::sin(step);
    }
    const auto amplitudes = [&](std::int32_t x, std::vector<double>& amp) {
        const std::int32_t column = std::clamp(x, 0, PictureSize - 1);
        for (std::int32_t y = 0; y < PictureSize; ++y)
            amp[std::size_t(y)] = std::log1p(double(std::max(model.Cell(column, y), 0))) / logLargest;
    };

    const double columnsPerSample = double(PictureSize) / double(total);
    std::vector<double> amp0(PictureSize), amp1(PictureSize);
    amplitudes(0, amp1);
    std::vector<Pair> lanes;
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
        const double startInColumns = held ? 0.0 : (double(start) + 0.5) * columnsPerSample - 0.5 - (k - 1);
        lanes.assign(std::size_t(end - start), Pair{0.0, 0.0});
        std::array<std::int32_t, Group> rows{};
        std::int32_t count = 0;
        for (std::int32_t y = 0; y < PictureSize; ++y) {
            if (amp0[std::size_t(y)] == 0.0 && amp1[std::size_t(y)] == 0.0)
                continue;
            rows[std::size_t(count++)] = y;
            if (count == std::int32_t(Group)) {
                AddGroup(oscillators, rows, count, amp0, amp1, held ? 0.0 : columnsPerSample, startInColumns, start,
                         end, lanes);
                count = 0;
            }
        }
        if (count > 0)
            AddGroup(oscillators, rows, count, amp0, amp1, held ? 0.0 : columnsPerSample, startInColumns, start, end,
                     lanes);
        for (std::int64_t n = start; n < end; ++n) {
            const Pair& sum = lanes[std::size_t(n - start)];
            samples[std::size_t(n)] = float(sum[0] + sum[1]);
        }
    }

    float peak = 0.0f;
    for (const float sample : samples)
        peak = std::max(peak, std::abs(sample));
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
    if (!writer.Open(wavPath, PictureSoundRate, error))
        return false;
    constexpr std::size_t blockFrames = 4096;
    std::vector<float> stereo(2 * blockFrames);
    for (std::size_t at = 0; at < samples.size(); at += blockFrames) {
        const std::size_t frames = std::min(blockFrames, samples.size() - at);
        for (std::size_t i = 0; i < frames; ++i)
            stereo[2 * i] = stereo[2 * i + 1] = samples[at + i];
        if (!writer.Write(stereo.data(), std::int32_t(frames), error))
            return false;
    }
    return writer.Finish(error);
}
