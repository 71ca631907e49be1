/*
 * Reduces a picture of 24-bit colours to at most 256 palette entries and one index per pixel.
 * ToPalette counts each colour's pixels, sorts the colours, and hands them to MedianCut. MedianCut
 * keeps splitting the box with the widest channel range at its pixel-weighted median. Each box
 * becomes one palette entry, the pixel-weighted mean of its colours, and every colour maps to its
 * box's index. The top byte of each pixel is ignored throughout.
 */
#include "frame_palette.h"

#include <algorithm>
#include <unordered_map>

namespace {

struct Shade {
    TColor Color;
    std::int64_t Pixels;
};

std::uint32_t Opaque(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return 0xFF000000u | std::uint32_t(red) << 16 | std::uint32_t(green) << 8 | blue;
}

std::uint8_t Channel(TColor color, int channel)
{
    // Channel 0 is the lowest byte: for 0x00123456, channel 0 is 0x56, channel 1 is 0x34 and
    // channel 2 is 0x12.
    return std::uint8_t(color >> (8 * channel));
}

// A run of `shades` that will share one palette entry.
struct Box {
    // Half-open range [Begin, End) into the shades vector, which MedianCut reorders in place so
    // that each box stays contiguous.
    std::size_t Begin;
    std::size_t End;
    int WidestChannel = 0;
    int Width = 0;  // of that channel; 0 for a single colour
};

Box Measure(const std::vector<Shade>& shades, std::size_t begin, std::size_t end)
{
    Box box{begin, end};
    for (int c = 0; c < 3; ++c) {
        int low = 255, high = 0;
        for (std::size_t i = begin; i < end; ++i) {
            low = std::min<int>(low, Channel(shades[i].Color, c));
            high = std::max<int>(high, Channel(shades[i].Color, c));
        }
        // The strict comparison keeps the lowest channel on a tie, and a box with one colour keeps
        // Width 0.
        if (high - low > box.Width) {
            box.Width = high - low;
            box.WidestChannel = c;
        }
    }
    return box;
}

// Median cut: the box with the widest channel is split at the pixel-weighted median of that
// channel, until there are 256 boxes or no box has two colours.
std::vector<Box> MedianCut(std::vector<Shade>& shades)
{
    std::vector<Box> boxes{Measure(shades, 0, shades.size())};
    while (boxes.size() < 256) {
        auto widest =
            std::max_element(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.Width < b.Width; });
        // When even the widest box has Width 0, every box holds a single colour and there is
        // nothing left to split.
        if (widest->Width == 0)
            break;
        // Copied because *widest is overwritten with the lower half before box.End is needed for
        // the upper half.
        const Box box = *widest;
        const int c = box.WidestChannel;
        std::sort(shades.begin() + std::ptrdiff_t(box.Begin), shades.begin() + std::ptrdiff_t(box.End),
                  [c](const Shade& a, const Shade& b) { return Channel(a.Color, c) < Channel(b.Color, c); });
        std::int64_t total = 0;
        for (std::size_t i = box.Begin; i < box.End; ++i)
            total += shades[i].Pixels;
        std::size_t split = box.Begin + 1;
        // split starts one past Begin and stops at End - 1 at the latest, so each half keeps at
        // least one shade. For pixel counts 5, 1, 1, 3 (total 10), seen is 5 and 5 × 2 < 10 fails
        // at once, so the halves are {5} and {1, 1, 3}.
        for (std::int64_t seen = shades[box.Begin].Pixels; split < box.End - 1 && seen * 2 < total; ++split)
            seen += shades[split].Pixels;
        *widest = Measure(shades, box.Begin, split);
        boxes.push_back(Measure(shades, split, box.End));
    }
    return boxes;
}

}  // namespace

void ToPalette(const TColor* pixels, std::int32_t count, PalettedPicture& result)
{
    // Neighbouring pixels mostly share a colour: runs are counted before the map is asked.
    std::unordered_map<TColor, std::int64_t> histogram;
    for (std::int32_t i = 0; i < count;) {
        // Colours that differ only in the top byte share one entry.
        const TColor color = pixels[i] & 0xFFFFFFu;
        std::int32_t run = 1;
        while (i + run < count && (pixels[i + run] & 0xFFFFFFu) == color)
            ++run;
        histogram[color] += run;
        i += run;
    }
    std::vector<Shade> shades;
    shades.reserve(histogram.size());
    for (auto [color, n] : histogram)
        shades.push_back({color, n});
    // The same picture gives the same palette, whatever order the map keeps.
    std::sort(shades.begin(), shades.end(), [](const Shade& a, const Shade& b) { return a.Color < b.Color; });

    result.Palette.fill(0xFF000000u);
    std::unordered_map<TColor, std::uint8_t> index;
    const std::vector<Box> boxes = MedianCut(shades);
    for (std::size_t b = 0; b < boxes.size(); ++b) {
        std::int64_t sum[3] = {}, weight = 0;
        for (std::size_t i = boxes[b].Begin; i < boxes[b].End; ++i) {
            for (int c = 0; c < 3; ++c)
                sum[c] += std::int64_t(Channel(shades[i].Color, c)) * shades[i].Pixels;
            weight += shades[i].Pixels;
            // Each colour lies in exactly one box, so index ends up with one entry for every
            // distinct colour.
            index[shades[i].Color] = std::uint8_t(b);
        }
        // Adding weight / 2 rounds to the nearest value: a sum of 5 over a weight of 2 gives 3.
        // The max keeps a zero weight from dividing by zero.
        auto mean = [&](int c) { return std::uint8_t((sum[c] + weight / 2) / std::max<std::int64_t>(weight, 1)); };
        result.Palette[b] = Opaque(mean(0), mean(1), mean(2));
    }
    result.Colours = int(boxes.size());
    // With 256 or fewer distinct colours, splitting goes on until each box holds one colour, since
    // any two distinct colours differ in some channel, so every colour is kept exactly.
    result.Exact = shades.size() <= 256;
    result.Indices.resize(std::size_t(count));
    if (count == 0)
        return;
    // Runs of the same colour reuse the last index instead of looking it up in the map; the early
    // return above keeps pixels[0] from being read when count is 0.
    TColor last = pixels[0] & 0xFFFFFFu;
    std::uint8_t lastIndex = index[last];
    for (std::int32_t i = 0; i < count; ++i) {
        const TColor color = pixels[i] & 0xFFFFFFu;
        if (color != last) {
            last = color;
            lastIndex = index[color];
        }
        result.Indices[std::size_t(i)] = lastIndex;
    }
}
