/*
 * Computes row frequencies and mixes the picture's rows as sines. The constructor stores each
 * row's rotation for one sample. Add gathers the rows with non-zero amplitude into groups of four
 * and sets each phase from the absolute sample number. It then steps each phase by complex
 * multiplication while ramping its amplitude, summing into paired lanes that are added to the
 * output at the end.
 */
#include "row_sines.h"

#include <array>
#include <cmath>
#include <numbers>

namespace {

// Two oscillators side by side: one SSE2 or NEON register.
typedef double Pair __attribute__((vector_size(16)));

// Oscillators are rendered four at a time, which keeps two independent chains of rotations in
// flight per sample.
constexpr std::size_t Group = 4;

}  // namespace

double RowFrequency(std::int32_t y)
{
    // Row PictureSize - 1 gives 55 Hz, and row 0 gives 55 x 2^6 = 3520 Hz.
    return 55.0 * std::exp2(6.0 * double(PictureSize - 1 - y) / double(PictureSize - 1));
}

RowSines::RowSines(std::int32_t sampleRate) : sampleRate_(sampleRate), cos_(PictureSize), sin_(PictureSize)
{
    for (std::int32_t y = 0; y < PictureSize; ++y) {
        // This is the angle advanced per sample; its cosine and sine rotate (re, im) by one sample
        // in Add.
        const double step = 2.0 * std::numbers::pi * RowFrequency(y) / sampleRate;
        cos_[std::size_t(y)] = std::cos(step);
        sin_[std::size_t(y)] = std::sin(step);
    }
}

void RowSines::Add(const std::vector<double>& from, const std::vector<double>& slope, std::int64_t start,
                   std::int64_t count, double* out)
{
    if (count <= 0)
        return;
    // Each lane holds the running sums of two oscillator slots. The two halves are added together
    // only at the end, so the accumulation stays within two-double registers.
    std::vector<Pair> lanes(std::size_t(count), Pair{0.0, 0.0});
    std::array<std::int32_t, Group> rows{};
    std::int32_t active = 0;
    const auto addGroup = [&] {
        // These start at zero, so the unused slots of a partial group have zero amplitude and
        // slope and add nothing.
        double re[Group] = {}, im[Group] = {}, c[Group] = {}, s[Group] = {}, a[Group] = {}, da[Group] = {};
        for (std::int32_t i = 0; i < active; ++i) {
            const std::size_t y = std::size_t(rows[std::size_t(i)]);
            // The phase at `start`, whole cycles taken away before the angle.
            const double cycles = RowFrequency(std::int32_t(y)) * double(start) / sampleRate_;
            // Reducing to the fractional cycle first keeps the angle below 2π, so the phase keeps
            // its precision as `start` grows.
            const double angle = 2.0 * std::numbers::pi * (cycles - std::floor(cycles));
            re[i] = std::cos(angle);
            im[i] = std::sin(angle);
            c[i] = cos_[y];
            s[i] = sin_[y];
            a[i] = from[y];
            da[i] = slope[y];
        }
        Pair re0 = {re[0], re[1]}, re1 = {re[2], re[3]}, im0 = {im[0], im[1]}, im1 = {im[2], im[3]};
        const Pair c0 = {c[0], c[1]}, c1 = {c[2], c[3]}, s0 = {s[0], s[1]}, s1 = {s[2], s[3]};
        Pair a0 = {a[0], a[1]}, a1 = {a[2], a[3]};
        const Pair da0 = {da[0], da[1]}, da1 = {da[2], da[3]};
        Pair* sums = lanes.data();
        for (std::int64_t n = 0; n < count; ++n) {
            // The sample takes amplitude times the imaginary part before the rotation, so sample 0
            // uses the phase at `start`.
            sums[n] += a0 * im0 + a1 * im1;
            // Multiplies (re, im) by (cos, sin). The new real parts are held aside because the
            // imaginary update still needs the old real parts.
            const Pair nextRe0 = re0 * c0 - im0 * s0, nextRe1 = re1 * c1 - im1 * s1;
            im0 = re0 * s0 + im0 * c0;
            im1 = re1 * s1 + im1 * c1;
            re0 = nextRe0;
            re1 = nextRe1;
            a0 += da0;
            a1 += da1;
        }
        active = 0;
    };
    for (std::int32_t y = 0; y < PictureSize; ++y) {
        const double a = from[std::size_t(y)], end = a + slope[std::size_t(y)] * double(count);
        // Skips rows that are silent at both ends; a row whose ramp is zero only at one end is
        // still rendered.
        if (a == 0.0 && end == 0.0)
            continue;
        rows[std::size_t(active++)] = y;
        if (active == std::int32_t(Group))
            addGroup();
    }
    // Renders the last one to three rows.
    if (active > 0)
        addGroup();
    // Adds both halves of each lane to the caller's buffer, keeping what is already there.
    for (std::int64_t n = 0; n < count; ++n)
        out[n] += lanes[std::size_t(n)][0] + lanes[std::size_t(n)][1];
}
