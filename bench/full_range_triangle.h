#pragma once
// The case every benchmark measures: three vertices and the whole range of the sliders.

#include <cstdint>

#include "chaos_model.h"
#include "slider_scales.h"
#include "sweep.h"

struct Vertex {
    std::int32_t X;
    std::int32_t Y;
};
inline constexpr Vertex Triangle[] = {{0, 0}, {499, 0}, {250, 499}};

// Vertex k of the cases with more vertices than the triangle, spread over the picture.
constexpr Vertex SpreadVertex(std::int32_t k)
{
    return {(k * 137 + 11) % 500, (k * 251 + 7) % 500};
}

// 0.01 to 2.00 by 0.001, stored as the sliders store their positions.
inline constexpr double RangeFrom = SliderSetting(DistanceFromSlider, DistanceFromSlider.Min);
inline constexpr double RangeTo = SliderSetting(DistanceToSlider, DistanceToSlider.Max);
inline constexpr double RangeStep = SliderSetting(DistanceStepSlider, DistanceStepSlider.Min);

// Places the triangle on `model` and sets the range; the rest of the model stays as it is.
inline void PlaceFullRangeTriangle(TChaosModel& model)
{
    for (const Vertex& v : Triangle)
        PlaceVertex(model, v.X, v.Y);
    model.DistanceFrom = RangeFrom;
    model.DistanceTo = RangeTo;
    model.DistanceStep = RangeStep;
}

// Counts the passes and shows nothing.
class SilentListener final : public SweepListener {
public:
    void SweepProgress(std::int32_t) override { ++Passes; }
    void SweepFinished(double, std::int64_t) override {}
    std::int64_t Passes = 0;
};
