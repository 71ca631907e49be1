/*
 * Paints the vertex schemes column by column. Each column's colour sums are rebuilt from credits
 * or copied from precomputed sums, and each count's brightness is looked up through a per-paint
 * cache. VertexCellColor then mixes each cell's mean colour with uncredited grey. Both
 * PaintVertexScheme overloads go through PaintWithBrightness and PaintBySums, and draw the frame
 * last.
 */
#include "vertex_schemes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "grid_painter.h"
#include "picture_transpose.h"
#include "vertex_color_sums.h"

namespace {

using paint_detail::At;
using paint_detail::Last;

// The brightness of each count, worked out once per paint for the counts below Cached: the same
// value the rule gives, looked up for every further cell of that count.
template <class Rule>
class BrightnessByCount {
public:
    // Caches the first 65536 counts (512 KiB of doubles); -1 marks a count not yet worked out,
    // which no clamped brightness (0 to 1) can equal.
    static constexpr std::int32_t Cached = 1 << 16;

    explicit BrightnessByCount(Rule rule) : rule_(rule), values_(Cached, -1.0) {}

    double operator()(std::int32_t count)
    {
        if (count >= Cached)
            return rule_(count);
        double& value = values_[static_cast<std::size_t>(count)];
        if (value < 0.0)
            value = rule_(count);
        return value;
    }

private:
    Rule rule_;
    std::vector<double> values_;
};

// Column by column: the column's colour sums (fillColumn(x, sums), PictureSize of them), then its
// pixels. One rule for every source of sums.
template <class Rule, class FillColumn>
void PaintBySums(const TChaosModel& model, PixelSink& sink, Rule rule, FillColumn fillColumn)
{
    BrightnessByCount<Rule> brightness(rule);
    // One buffer serves every column, so each fillColumn must overwrite all PictureSize entries.
    std::vector<ColorSum> column(PictureSize);
    paint_detail::PaintSquare(sink, 0, Last, [&](TColor* pixels) {
        for (std::int32_t x = 0; x < PictureSize; ++x) {
            fillColumn(x, column.data());
            for (std::int32_t y = 0; y < PictureSize; ++y) {
                const std::int32_t count = model.Cell(x, y);
                // Cells with no hits, or a negative count, are black without touching the cache.
                pixels[At(x, y)] = count > 0
                                       ? VertexCellColor(count, column[static_cast<std::size_t>(y)], brightness(count))
                                       : ColorBlack;
            }
        }
    });
}

// The scheme's brightness rule, then PaintBySums.
template <class FillColumn>
void PaintWithBrightness(const TChaosModel& model, VertexBrightness kind, PixelSink& sink, FillColumn fillColumn)
{
    PaintBySums(
        model, sink,
        [kind, &model](std::int32_t count) {
            return VertexSchemeBrightness(kind, count, model.MaxHits, model.ColorMultiplier);
        },
        fillColumn);
}

}  // namespace

double VertexSchemeBrightness(VertexBrightness kind, std::int32_t count, double maxHits, std::int32_t colorMultiplier)
{
    auto clamped = [](double brightness) {
        // For example, maxHits 0 with count 0 gives 0 / 0 under Log and 0 x infinity under Linear;
        // both NaNs end as 0.
        return brightness >= 0.0 ? std::min(brightness, 1.0) : 0.0;  // NaN gives 0
    };
    if (kind == VertexBrightness::Log)
        return clamped(std::pow(std::log1p(static_cast<double>(count)) / std::log1p(maxHits), 1.0 / VertexSchemeGamma));
    // For example, count 50, multiplier 2 and maxHits 200 give 0.5; any product above 1 is clamped
    // to 1.
    return clamped(static_cast<double>(count) * (static_cast<double>(colorMultiplier) / maxHits));
}

TColor VertexCellColor(std::int32_t count, const ColorSum& sum, double brightness)
{
    if (count <= 0)
        return ColorBlack;
    // Hits without a credit count as grey; credits beyond the count (which no sweep makes) count
    // as they are.
    const std::uint64_t uncredited =
        static_cast<std::uint64_t>(count) > sum.Credited ? static_cast<std::uint64_t>(count) - sum.Credited : 0;
    // The divisor is the larger of count and Credited, and is never zero because count is
    // positive. For example, with count 10, 6 hits credited to a vertex of red 255 and brightness
    // 1, red is (1530 + 4 x 128) / 10 = 204.2, which rounds to 204.
    const double scale = brightness / static_cast<double>(sum.Credited + uncredited);
    auto channel = [uncredited, scale](std::uint64_t channelSum, std::uint8_t gray) {
        const double level = static_cast<double>(channelSum + uncredited * gray) * scale;
        return static_cast<std::uint8_t>(std::min(255.0, std::floor(level + 0.5)));
    };
    return RgbColor(channel(sum.R, RedOf(UncreditedGray)), channel(sum.G, GreenOf(UncreditedGray)),
                    channel(sum.B, BlueOf(UncreditedGray)));
}

void PaintVertexScheme(const TChaosModel& model, const VertexCredits& credits, const VertexPalette& palette,
                       const std::string& scheme, PixelSink& sink)
{
    if (const VertexSchemeEntry* entry = FindVertexScheme(scheme)) {
        PaintWithBrightness(model, entry->Brightness, sink, [&](std::int32_t x, ColorSum* column) {
            // Zeroed first because AddColorSums adds. In x-major order, column x is cells x x
            // PictureSize onward.
            std::fill(column, column + PictureSize, ColorSum{});
            AddColorSums(credits, palette, x * PictureSize, PictureSize, column);
        });
    }
    DrawFrame(sink);
}

void PaintVertexScheme(const TChaosModel& model, const std::vector<ColorSum>& sums, const std::string& scheme,
                       PixelSink& sink)
{
    const VertexSchemeEntry* entry = FindVertexScheme(scheme);
    // An unknown scheme, or sums of any size other than CellCount, paints only the frame.
    if (entry != nullptr && sums.size() == static_cast<std::size_t>(CellCount)) {
        PaintWithBrightness(model, entry->Brightness, sink, [&](std::int32_t x, ColorSum* column) {
            const ColorSum* first = sums.data() + static_cast<std::ptrdiff_t>(x) * PictureSize;
            std::copy(first, first + PictureSize, column);
        });
    }
    DrawFrame(sink);
}
