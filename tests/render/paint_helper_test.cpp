// Paints cut into parts for two threads: every part runs once, and the picture does not depend on
// which thread painted what or on other paints running at the same time.

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "color_schemes.h"
#include "grid_painter.h"
#include "paint_helper.h"
#include "painter_test_support.h"

namespace {

// RunInParts must call the callback once for each index from 0 to parts - 1, and not at all for 0
// parts. Twenty rounds give a race between the threads room to show.
TEST(PaintHelper, EveryPartRunsExactlyOnce)
{
    for (std::int32_t parts : {0, 1, 2, 3, 25, 1000}) {
        SCOPED_TRACE(parts);
        for (int round = 0; round < 20; ++round) {
            // Counters are atomic because parts may run on two threads at once. The vector has at
            // least one slot, even for 0 parts.
            std::vector<std::atomic<int>> runs(std::size_t(std::max(parts, 1)));
            RunInParts(parts, [&](std::int32_t part) { runs[std::size_t(part)].fetch_add(1); });
            for (std::int32_t i = 0; i < parts; ++i)
                ASSERT_EQ(runs[std::size_t(i)].load(), 1) << "part " << i;
        }
    }
}

// Four threads each paint the same model five times, at the same time, into their own sinks. Every
// result must equal a paint done alone, for every scheme.
TEST(PaintHelper, PaintsOnSeveralThreadsAtOnceGiveTheSamePicture)
{
    auto model = FreshModel();
    std::mt19937 random(11);
    std::uniform_int_distribution<std::int32_t> counts(0, 30000);
    for (auto& c : model->HitGrid)
        c = counts(random);
    model->MaxHits = 30000;
    model->ColorMultiplier = 7;
    for (const ColorSchemeEntry& entry : ColorSchemes) {
        const std::string_view key = entry.Key;
        SCOPED_TRACE(key);
        const std::string scheme(key);
        auto alone = std::make_unique<ImageSink>();
        PaintGrid(*model, scheme, *alone);
        std::vector<std::unique_ptr<ImageSink>> sinks;
        for (int i = 0; i < 4; ++i)
            sinks.push_back(std::make_unique<ImageSink>());
        std::vector<std::thread> painters;
        for (auto& sink : sinks)
            painters.emplace_back([&, target = sink.get()] {
                for (int i = 0; i < 5; ++i)
                    PaintGrid(*model, scheme, *target);
            });
        for (auto& painter : painters)
            painter.join();
        for (const auto& sink : sinks)
            EXPECT_EQ(sink->Image(), alone->Image());
    }
}

}  // namespace
