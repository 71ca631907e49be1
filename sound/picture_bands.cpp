/*
 * Sums each column's hit counts over bands of rows, either for one column on request or for every
 * column to find the largest. Both paths share AddColumn and give zeros or 0 for a band count
 * outside MinBands to MaxBands.
 */
#include "picture_bands.h"

#include <algorithm>
#include <array>

namespace {

using Sums = std::array<std::int64_t, MaxBands>;

// Column x's sums into `sums`, which holds zeros; bands is in range.
void AddColumn(const TChaosModel& model, std::int32_t x, std::int32_t bands, Sums& sums)
{
    // Band b starts at the first row y with y x bands >= b x 500.
    const std::int32_t* column = &model.HitGrid[std::size_t(x) * PictureSize];
    for (std::int32_t band = 0; band < bands; ++band) {
        // Division rounded up matches BandOfRow's floor. With 8 bands, band 1 runs from row 63
        // (507 / 8) to before 125, so row 62 stays in band 0, as floor(62 x 8 / 500) = 0 says.
        const std::int32_t first = (band * PictureSize + bands - 1) / bands;
        const std::int32_t end = ((band + 1) * PictureSize + bands - 1) / bands;
        std::int64_t sum = 0;
        for (std::int32_t y = first; y < end; ++y)
            sum += column[y];
        sums[std::size_t(band)] = sum;
    }
}

}  // namespace

std::vector<std::int64_t> ColumnBandSums(const TChaosModel& model, std::int32_t x, std::int32_t bands)
{
    // The vector has `bands` entries even for an out-of-range count; a negative count gives an
    // empty one.
    std::vector<std::int64_t> sums(std::size_t(std::max(bands, 0)), 0);
    if (x < 0 || x >= PictureSize || bands < MinBands || bands > MaxBands)
        return sums;
    Sums column{};
    AddColumn(model, x, bands, column);
    std::copy_n(column.begin(), bands, sums.begin());
    return sums;
}

std::int64_t LargestBandSum(const TChaosModel& model, std::int32_t bands)
{
    if (bands < MinBands || bands > MaxBands)
        return 0;
    std::int64_t largest = 0;
    for (std::int32_t x = 0; x < PictureSize; ++x) {
        Sums column{};
        AddColumn(model, x, bands, column);
        // Bands past `bands` stay 0 and `largest` starts at 0, so the unused entries cannot raise
        // the result.
        largest = std::max(largest, *std::max_element(column.begin(), column.end()));
    }
    return largest;
}
