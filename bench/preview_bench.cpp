// The preview of a multiplier, from a slider move to the painted picture: one pass from a copy of
// the state, its added hits painted alone (core/pass_preview.h). It must fit in one frame (16 ms)
// at the default scheme. Measured as the window does it, with one preview object kept, into the
// window's image, from the state the full range of the triangle leaves (hits and credits of
// 1,991 passes) and from the start-up state with the triangle placed; each case many times, at
// multipliers spread over the slider, reporting the minimum, median, 95th percentile and maximum
// of the elapsed time.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "explorer.h"
#include "full_range_triangle.h"
#include "image_sink.h"
#include "pass_preview.h"
#include "slider_scales.h"

namespace {

constexpr int Repeats = 400;

void Measure(const char* name, const Explorer& core, PassPreview& preview)
{
    ImageSink picture;
    std::vector<double> ms;
    for (int i = 0; i < Repeats; ++i) {
        // Positions 1 to 200 in an order that jumps about, as a dragged slider does not, so that
        // nothing is warmer than it would be.
        const std::int32_t position = 1 + (i * 37) % DistanceFromSlider.Max;
        const auto start = std::chrono::steady_clock::now();
        preview.Paint(core, SliderSetting(DistanceFromSlider, position), picture);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-44s min %6.2f ms  median %6.2f ms  p95 %6.2f ms  max %6.2f ms\n", name, ms.front(),
                ms[ms.size() / 2], ms[ms.size() * 95 / 100], ms.back());
}

}  // namespace

int main()
{
    Explorer fresh;
    for (const Vertex& v : Triangle)
        fresh.Place(v.X, v.Y);
    Explorer swept;
    for (const Vertex& v : Triangle)
        swept.Place(v.X, v.Y);
    swept.SetFromPosition(DistanceFromSlider.Min);
    swept.SetToPosition(DistanceToSlider.Max);
    swept.SetStepPosition(DistanceStepSlider.Min);
    SilentListener silent;
    swept.Run(silent);

    PassPreview preview;
    std::printf("preview of one pass, compute and paint (%d times each, multipliers 0.01 to 2.00)\n", Repeats);
    for (const std::string scheme : {"Blue to Red", "Log Blue to Red", "Color Neighbor Shadows", "By Vertex"}) {
        fresh.SetScheme(scheme);
        swept.SetScheme(scheme);
        Measure(("start-up triangle, " + scheme).c_str(), fresh, preview);
        Measure(("after the full range, " + scheme).c_str(), swept, preview);
    }
    return 0;
}
