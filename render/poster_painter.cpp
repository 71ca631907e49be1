/*
 * Colours a poster's hit grid one row at a time, in the same families and ramps as the on-screen
 * schemes. The constructor picks a family and a ramp from the scheme name, and may swap the ramp
 * for a 16-bit grey level. PaintRow then colours each interior cell by that family. Count-only
 * colours and vertex brightnesses are memoised per hit count, for counts below CountColorSlots.
 * The outermost rows and columns are black. Refusal is the check to make before construction,
 * because the constructor itself falls back to the first rule for a name it does not know.
 */
#include "poster_painter.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "color_ramps.h"
#include "color_schemes.h"
#include "paint_arithmetic.h"

namespace {

// No sample has its top byte set, so this marks one not yet worked out.
constexpr TColor Unset = 0xFFFFFFFFu;
// Counts 0 to 16383 get a memo slot; larger or negative counts are recomputed on every call.
constexpr std::size_t CountColorSlots = 1u << 14;

bool HasSixteenBits(const std::string& scheme)
{
    // Exact, case-sensitive comparison: only these five names accept sixteen bits.
    for (const std::string_view gray :
         {"Black to White", "White to Black", "Log Black to White", "Log White to Black", "Gray Neighbor Shadows"})
        if (scheme == gray)
            return true;
    return false;
}

}  // namespace

PosterVertexColors PosterColorsOf(const VertexPalette& palette)
{
    PosterVertexColors colors;
    // Splits each palette entry into separate red, green and blue arrays, one slot per vertex
    // colour.
    for (std::size_t slot = 0; slot < palette.size(); ++slot) {
        colors.R[slot] = RedOf(palette[slot]);
        colors.G[slot] = GreenOf(palette[slot]);
        colors.B[slot] = BlueOf(palette[slot]);
    }
    return colors;
}

std::string PosterPainter::Refusal(const std::string& scheme, bool sixteenBits)
{
    // An empty result means the scheme can be painted; an unknown name is reported before any
    // complaint about bit depth.
    if (FindColorScheme(scheme) == nullptr && FindVertexScheme(scheme) == nullptr)
        return "there is no scheme \"" + scheme + "\"";
    if (sixteenBits && !HasSixteenBits(scheme))
        return "the scheme \"" + scheme +
               "\" has no more than 8 bits per channel; 16 bits are for the gray ramps: \"Black to White\", "
               "\"White to Black\", \"Log Black to White\", \"Log White to Black\" and \"Gray Neighbor Shadows\"";
    return {};
}

PosterPainter::PosterPainter(const PosterGrid& poster, const std::string& scheme, std::int32_t colorMultiplier,
                             bool sixteenBits)
    : poster_(poster), multiplier_(colorMultiplier), maxHits_(poster.MaxHits())
{
    // The families and ramps of color_schemes.h, in its order.
    struct SchemeRule {
        Family Rule;
        TColor (*Ramp)(std::int32_t, std::int32_t);
    };
    // Indexed by the entry's position in ColorSchemes, so this order must match color_schemes.h
    // entry for entry.
    static constexpr std::array<SchemeRule, SchemeCount> Rules = {{
        {Family::CountTimesMultiplier, HueColor},   // Blue to Red
        {Family::DistanceFromMax, HueColor},        // Red to Blue
        {Family::CountTimesMultiplier, GrayColor},  // Black to White
        {Family::DistanceFromMax, GrayColor},       // White to Black
        {Family::FauxShadows, GrayColor},           // Faux Shadows
        {Family::LogOfCount, HueColor},             // Log Blue to Red
        {Family::LogFromMax, HueColor},             // Log Red to Blue
        {Family::LogOfCount, GrayColor},            // Log Black to White
        {Family::LogFromMax, GrayColor},            // Log White to Black
        {Family::Neighbour, GrayColor},             // Gray Neighbor Shadows
        {Family::Neighbour, HueColor},              // Color Neighbor Shadows
    }};
    // Every slot starts Unset; CountSample fills the slots as counts are met.
    countSamples_.assign(CountColorSlots, Unset);
    if (const VertexSchemeEntry* byVertex = FindVertexScheme(scheme)) {
        family_ = Family::ByVertex;
        brightness_ = byVertex->Brightness;
        // -1 marks a brightness not yet computed; VertexSample treats any negative entry that way.
        brightnesses_.assign(CountColorSlots, -1.0);
        sample_ = HueColor;
        white_ = ColorWhite;
        return;
    }
    const ColorSchemeEntry* entry = FindColorScheme(scheme);
    // A name found in neither table falls back to the first rule.
    const SchemeRule rule = Rules[std::size_t(entry != nullptr ? entry - ColorSchemes.data() : 0)];
    family_ = rule.Rule;
    sample_ = rule.Ramp;
    white_ = ColorWhite;
    if (sixteenBits) {
        // Replaces the ramp for every family, so the neighbour shadows also yield 16-bit grey;
        // white_ becomes the 16-bit maximum so that faux shadows match.
        sample_ = [](std::int32_t value, std::int32_t range) { return std::uint32_t(GrayLevel16(value, range)); };
        white_ = 0xFFFF;
    }
}

std::uint32_t PosterPainter::CountSample(std::int32_t h)
{
    const bool cached = h >= 0 && std::uint32_t(h) < CountColorSlots;
    if (cached && countSamples_[std::size_t(h)] != Unset)
        return countSamples_[std::size_t(h)];
    std::uint32_t color = ColorBlack;
    switch (family_) {
    case Family::CountTimesMultiplier:
        // WrapMul32 makes h times multiplier wrap in 32 bits: 70000 times 70000 keeps only the low
        // word of 4 900 000 000, which is 605 032 704.
        color = sample_(WrapMul32(h, multiplier_), Trunc32(maxHits_));
        break;
    case Family::DistanceFromMax:
        // A count above the maximum gives a negative distance, which is passed to the ramp as it
        // is.
        color = sample_(Trunc32((maxHits_ - h) * multiplier_), Trunc32(maxHits_));
        break;
    case Family::LogOfCount:
        // A zero count would take the log of zero, so it is black instead.
        color = h == 0 ? ColorBlack : sample_(ScaledLog(double(h)), ScaledLog(maxHits_));
        break;
    case Family::LogFromMax:
        // The cell at the maximum would take the log of zero, so it is black.
        color = h == maxHits_ ? ColorBlack : sample_(ScaledLog(maxHits_ - h), ScaledLog(maxHits_));
        break;
    default:
        break;
    }
    if (cached)
        countSamples_[std::size_t(h)] = color;
    return color;
}

// The mean of the eight neighbours summed in single precision in the picture's order (left column
// top to bottom, the cells above and below, right column top to bottom), against the cell's count.
std::uint32_t PosterPainter::NeighbourSample(std::int32_t x, std::int32_t y, std::int32_t h) const
{
    if (h == 0)
        return ColorBlack;
    const std::int32_t order[8] = {poster_.Cell(x - 1, y - 1), poster_.Cell(x - 1, y),    poster_.Cell(x - 1, y + 1),
                                   poster_.Cell(x, y - 1),     poster_.Cell(x, y + 1),    poster_.Cell(x + 1, y - 1),
                                   poster_.Cell(x + 1, y),     poster_.Cell(x + 1, y + 1)};
    float sum = 0.0f;
    // Each addition is done in double and rounded back to float, which reproduces a
    // single-precision running sum in this fixed order.
    for (std::int32_t count : order)
        sum = static_cast<float>(static_cast<double>(sum) + count);
    const float mean = NeighbourMean(sum);
    // The relative excess of the neighbours over the cell, truncated: neighbours summing to 56
    // give a mean of 8, and with h = 4 that is (8 - 4) / 4 = 1, sampled against a range of
    // multiplier_.
    return sample_(Trunc32((static_cast<double>(mean) - h) / h), multiplier_);
}

// The cell's mean vertex colour at its brightness; grey where the poster kept no colour sums.
std::uint32_t PosterPainter::VertexSample(std::int32_t x, std::int32_t y, std::int32_t h)
{
    // Empty or negative counts are black without touching the brightness memo.
    if (h <= 0)
        return ColorBlack;
    double brightness;
    if (std::uint32_t(h) < CountColorSlots && brightnesses_[std::size_t(h)] >= 0.0) {
        brightness = brightnesses_[std::size_t(h)];
    } else {
        brightness = VertexSchemeBrightness(brightness_, h, maxHits_, multiplier_);
        if (std::uint32_t(h) < CountColorSlots)
            brightnesses_[std::size_t(h)] = brightness;
    }
    ColorSum sum;
    // Without kept sums, the default ColorSum goes to VertexCellColor, which gives the grey.
    if (poster_.KeepsColorSums()) {
        const PosterColorSum& kept = poster_.ColorSumAt(x, y);
        sum = ColorSum{kept.R, kept.G, kept.B, std::uint64_t(h)};
    }
    return VertexCellColor(h, sum, brightness);
}

void PosterPainter::PaintRow(std::int32_t y, std::uint32_t* row)
{
    const std::int32_t last = poster_.Side() - 1;
    // The outermost rows and columns are black, which also keeps every neighbour lookup below
    // inside the grid.
    if (y == 0 || y == last) {
        std::fill(row, row + poster_.Side(), ColorBlack);
        return;
    }
    row[0] = ColorBlack;
    row[last] = ColorBlack;
    for (std::int32_t x = 1; x < last; ++x) {
        const std::int32_t h = poster_.Cell(x, y);
        switch (family_) {
        case Family::FauxShadows:
            // A cell is shadowed when its upper-left neighbour has more hits.
            row[x] = poster_.Cell(x - 1, y - 1) > h ? ColorBlack : white_;
            break;
        case Family::Neighbour:
            row[x] = NeighbourSample(x, y, h);
            break;
        case Family::ByVertex:
            row[x] = VertexSample(x, y, h);
            break;
        default:
            // The count-only families read from the memo.
            row[x] = CountSample(h);
            break;
        }
    }
}
