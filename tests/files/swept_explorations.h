#pragma once
// Explorations after real sweeps, for the tests of saved explorations.

#include <memory>

#include "exploration.h"
#include "quiet_listener.h"
#include "random.h"
#include "slider_scales.h"
#include "sweep.h"

namespace test_support {

// The largest exploration there is in use: 100 vertices spread over the picture after the whole
// slider range (0.01 to 2.00 by 0.001), every hit credited to its vertex.
inline std::unique_ptr<Exploration> HundredVerticesAfterTheWholeRange()
{
    auto e = std::make_unique<Exploration>();
    TChaosModel& m = e->Model;
    for (std::int32_t k = 0; k < VertexSlots; ++k)
        PlaceVertex(m, (k * 137 + 11) % PictureSize, (k * 251 + 7) % PictureSize);
    m.DistanceFrom = SliderSetting(DistanceFromSlider, DistanceFromSlider.Min);
    m.DistanceTo = SliderSetting(DistanceToSlider, DistanceToSlider.Max);
    m.DistanceStep = SliderSetting(DistanceStepSlider, DistanceStepSlider.Min);
    m.ColorScheme = "By Vertex";
    e->Generator = RandomStateAtLoad;
    QuietListener quiet;
    RunChaosGame(m, e->Generator, quiet, DefaultSweepThreads(), e->Credits);
    return e;
}

}  // namespace test_support
