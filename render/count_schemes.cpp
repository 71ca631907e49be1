#include "scheme_painters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "paint_arithmetic.h"
#include "picture_transpose.h"

// The linear and the log schemes, which colour a pixel by its own count alone, through a table of
// colours by count (PaintByCount).

namespace paint_detail {
namespace {

// No colour has its top byte set, so this marks a table entry not yet computed.
constexpr TColor Unset = 0xFFFFFFFFu;
// Counts below this many get a table entry; the table is per paint, so it costs a fill each time.
constexpr std::uint32_t CountTableLimit = 1u << 14;
// Counts below this many get their colour whether they occur or not.
constexpr std::uint32_t DenseCounts = 1u << 12;

// The image from a table of colours by count (`size` entries and one more, Unset, for every count
// outside it), entries still Unset being filled with colourOf as they are met. Four columns at a
// time: four sequential reads, and a run of four pixels written per row. The table and its size
// are plain values here, so that the compiler need not reload them after every pixel written.
template <class ColorOf>
void LookUpColors(const std::int32_t* grid, TColor* pixels, TColor* const table, const std::uint32_t size,
                  ColorOf& colorOf)
{
    // Below `dense` every entry is filled before the paint starts, so most pixels need no check.
    const std::uint32_t dense = std::min(size, DenseCounts);
    auto rareColor = [table, size, &colorOf](std::int32_t count) {
        const std::uint32_t slot = std::min(static_cast<std::uint32_t>(count), size);
        TColor color = table[slot];
        if (color == Unset) {
            color = colorOf(count);
            if (slot < size)
                table[slot] = color;
        }
        return color;
    };
    auto colorAt = [table, dense, &rareColor](std::int32_t count) {
        const auto slot = static_cast<std::uint32_t>(count);
        if (slot < dense) [[likely]]
            return table[slot];
        return rareColor(count);
    };
    static_assert(PictureSize % 4 == 0);
    for (std::int32_t x = 0; x < PictureSize; x += 4) {
        const std::int32_t* column = grid + std::size_t(x) * PictureSize;
        TColor* out = pixels + x;
        for (std::int32_t y = 0; y < PictureSize; ++y, out += PictureSize) {
            out[0] = colorAt(column[y]);
            out[1] = colorAt(column[PictureSize + y]);
            out[2] = colorAt(column[2 * PictureSize + y]);
            out[3] = colorAt(column[3 * PictureSize + y]);
        }
    }
}

// The colour table of the schemes that go by count. Kept from paint to paint, one per thread, so
// that its pages are not mapped anew each time; its contents are per paint.
std::vector<TColor>& CountTableStore()
{
    thread_local std::vector<TColor> store;
    return store;
}

// Schemes whose colour depends on the pixel's own count only. The colour of each count below the
// table size is worked out by the scheme's own rule the first time the count turns up (so the table
// is exact by construction) and looked up after that; counts beyond the table, which a realistic
// grid holds in a few cells at most, are coloured directly. `prefill(table, size)` may fill entries
// ahead; it must put there what colourOf would give.
template <class ColorOf, class Prefill>
void PaintByCount(const TChaosModel& model, PixelSink& sink, ColorOf colorOf, Prefill prefill)
{
    // Counts above the maximum do not occur, so a small maximum needs only a small table.
    const double maxHits = model.MaxHits;
    const std::uint32_t tableSize =
        maxHits >= 0.0 && maxHits < CountTableLimit - 1 ? static_cast<std::uint32_t>(maxHits) + 1 : CountTableLimit;
    // One slot more, always Unset, for every count outside the table.
    std::vector<TColor>& tableStore = CountTableStore();
    tableStore.assign(tableSize + 1, Unset);
    TColor* const table = tableStore.data();
    prefill(table, tableSize);
    // Small counts fill nearly every cell of a real picture and nearly all of them occur, so their
    // colours are worked out in one run rather than one by one as they are met.
    for (std::uint32_t count = 0; count < std::min(tableSize, DenseCounts); ++count)
        if (table[count] == Unset)
            table[count] = colorOf(std::int32_t(count));
    const std::int32_t* grid = Grid(model);
    PaintSquare(sink, 0, Last, [&](TColor* pixels) { LookUpColors(grid, pixels, table, tableSize, colorOf); });
}

template <class ColorOf>
void PaintByCount(const TChaosModel& model, PixelSink& sink, ColorOf colorOf)
{
    PaintByCount(model, sink, colorOf, [](TColor*, std::uint32_t) {});
}

// ScaledLog of every count below CountTableLimit, worked out once per process: a pure function of
// the count, and the logarithm is the dearest step of the log schemes.
const std::int16_t* CountLogValues()
{
    static const std::unique_ptr<std::int16_t[]> values = [] {
        auto v = std::make_unique<std::int16_t[]>(CountTableLimit);
        v[0] = 0;  // never asked for: an empty cell is black before any logarithm
        for (std::uint32_t h = 1; h < CountTableLimit; ++h)
            v[h] = static_cast<std::int16_t>(ScaledLog(double(h)));
        return v;
    }();
    return values.get();
}

// The colours of ramp values 0 to Size - 1 for one paint, each worked out on first use.
class LazyValueColors {
public:
    static constexpr std::int32_t Size = 4096;  // beyond every ScaledLog of a count below 2^32
    LazyValueColors(Ramp ramp, std::int32_t range) : ramp_(ramp), range_(range) { slots_.fill(Unset); }
    TColor operator()(std::int32_t value)
    {
        if (value < 0 || value >= Size)
            return ramp_(value, range_);
        TColor& slot = slots_[value];
        if (slot == Unset)
            slot = ramp_(value, range_);
        return slot;
    }

private:
    Ramp ramp_;
    std::int32_t range_;
    std::array<TColor, Size> slots_;
};

}  // namespace

void PaintCountTimesMultiplier(const TChaosModel& model, PixelSink& sink, Ramp ramp)
{
    const std::int32_t multiplier = model.ColorMultiplier;
    const std::int32_t linearRange = Trunc32(model.MaxHits);
    PaintByCount(model, sink, [=](std::int32_t h) { return ramp(WrapMul32(h, multiplier), linearRange); });
}

void PaintDistanceFromMax(const TChaosModel& model, PixelSink& sink, Ramp ramp)
{
    const double maxHits = model.MaxHits;
    const std::int32_t multiplier = model.ColorMultiplier;
    const std::int32_t linearRange = Trunc32(maxHits);
    // (M - h) * m is a double product truncated once; exact, since it is a whole number far below
    // 2^53 for any count and multiplier the window allows.
    PaintByCount(model, sink, [=](std::int32_t h) { return ramp(Trunc32((maxHits - h) * multiplier), linearRange); });
}

// The ramp of the count's logarithm.
void PaintLogOfCount(const TChaosModel& model, PixelSink& sink, Ramp ramp)
{
    const std::int32_t logRange = ScaledLog(model.MaxHits);
    const std::int16_t* logValues = CountLogValues();
    LazyValueColors colorOfValue(ramp, logRange);
    PaintByCount(model, sink, [&](std::int32_t h) {
        if (h == 0)
            return ColorBlack;
        return colorOfValue(h > 0 && std::uint32_t(h) < CountTableLimit ? logValues[h] : ScaledLog(double(h)));
    });
}

// The ramp of the logarithm of the count's distance from the maximum. When the maximum is far
// above the table's counts, that logarithm takes only a few values over the whole table, and the
// table is filled by bisection with a few dozen logarithms instead of one per count that occurs.
// That relies on ScaledLog(M - h) never rising as the whole number h rises: ln grows by at least
// 1 / x from x to x + 1, far more than the error of a logarithm that is off by at most a few units
// in the last place, and rounding and truncation keep the order.
void PaintLogFromMax(const TChaosModel& model, PixelSink& sink, Ramp ramp)
{
    const double maxHits = model.MaxHits;
    const std::int32_t logRange = ScaledLog(maxHits);
    LazyValueColors colorOfValue(ramp, logRange);
    auto colorOf = [&](std::int32_t h) { return h == maxHits ? ColorBlack : colorOfValue(ScaledLog(maxHits - h)); };
    auto prefill = [&](TColor* table, std::uint32_t size) {
        // Only for a whole maximum above every count of the table, where M - h is exact and >= 1.
        constexpr double MaxExact = 4503599627370496.0;  // 2^52
        if (!(maxHits >= double(size) && maxHits < MaxExact && maxHits == std::floor(maxHits)))
            return;
        const std::int32_t last = std::int32_t(size) - 1;
        auto value = [&](std::int32_t h) { return ScaledLog(maxHits - h); };
        const std::int32_t first = value(0);
        const std::int32_t final = value(last);
        constexpr std::int32_t MostValues = 64;  // beyond this, one logarithm per count is cheaper
        if (first < final || first - final >= MostValues)
            return;
        // Counts lo to hi, whose values are vLo >= vHi.
        auto fill = [&](auto& self, std::int32_t lo, std::int32_t hi, std::int32_t vLo, std::int32_t vHi) -> void {
            if (vLo == vHi) {
                std::fill(table + lo, table + hi + 1, colorOfValue(vLo));
                return;
            }
            if (hi - lo == 1) {
                table[lo] = colorOfValue(vLo);
                table[hi] = colorOfValue(vHi);
                return;
            }
            const std::int32_t mid = lo + (hi - lo) / 2;
            const std::int32_t vMid = value(mid);
            self(self, lo, mid, vLo, vMid);
            self(self, mid, hi, vMid, vHi);
        };
        fill(fill, 0, last, first, final);
    };
    PaintByCount(model, sink, colorOf, prefill);
}

}  // namespace paint_detail
