#pragma once
// The picture as bands of rows, for playing all of it at once: band b of B holds the rows y with
// floor(y x B / 500) = b, the top band first, and a band is heard as a row whose cells are its
// column sums, on a MIDI channel of its own.
//
// A band's sum is the count of its rows in one column added up; it can pass what 32 bits hold
// (500 rows of counts near 2^31), so sums are 64-bit. A sum becomes a note as a row's count does
// (NoteForCount): the log of the sum against the log of the largest band sum anywhere in the
// picture, which plays the part of MaxHits.

#include <cstdint>
#include <vector>

#include "chaos_model.h"

inline constexpr std::int32_t MinBands = 1;
inline constexpr std::int32_t MaxBands = 15;
inline constexpr std::int32_t DefaultBands = 8;

// The band of row y (0 to 499) among `bands`.
constexpr std::int32_t BandOfRow(std::int32_t y, std::int32_t bands)
{
    return y * bands / PictureSize;
}

// The MIDI channel of band b (0 to 14): 0 to 8, then 10 to 15, leaving out 9, General MIDI's
// percussion.
constexpr std::uint8_t BandChannel(std::int32_t band)
{
    return std::uint8_t(band < 9 ? band : band + 1);
}

// The sums of column x for each of `bands` bands (1 to MaxBands), the top band first; all 0 for a
// column outside the picture.
std::vector<std::int64_t> ColumnBandSums(const TChaosModel& model, std::int32_t x, std::int32_t bands);

// The largest band sum in the picture: what the sums are measured against. 0 for an empty picture.
std::int64_t LargestBandSum(const TChaosModel& model, std::int32_t bands);
