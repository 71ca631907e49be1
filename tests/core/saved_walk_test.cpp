// Stepping through a walk from a saved and reopened exploration: the plain sweep's moves, as if the
// exploration had never left memory.

#include <gtest/gtest.h>

#include <memory>

#include "engine_test_support.h"
#include "exploration.h"
#include "explorer.h"
#include "quiet_listener.h"
#include "sweep_step_walker.h"

namespace {

using engine_test::ExpectWalkEndsWhereTheSweepEnded;
using test_support::QuietListener;

TEST(SavedWalk, StepsFromAReopenedExplorationAreThePlainSweepsPassUnderEveryRule)
{
    for (const VertexRuleInfo& rule : VertexRules) {
        SCOPED_TRACE(rule.Key);
        Explorer core;
        for (auto [x, y] : {std::pair{250, 10}, {478, 176}, {391, 444}, {109, 444}, {22, 176}})
            ASSERT_TRUE(core.Place(x, y));
        core.SetRule(rule.Rule);
        core.SetFromPosition(55);
        core.SetToPosition(60);
        core.SetStepPosition(25);
        QuietListener quiet;
        core.Run(quiet);
        // From is moved after the run, so the saved state carries a multiplier the run did not
        // use, and both the walk and the reference start from it.
        core.SetFromPosition(62);

        // A write and read round trip; the walk takes its model and generator from the reopened
        // state, not from core.
        const ExplorationReadResult reopened = ReadExploration(WriteExploration(core.State()));
        ASSERT_TRUE(reopened.Value) << reopened.Problem;
        StepWalker walker(reopened.Value->Model, reopened.Value->Generator);
        auto walked = std::make_unique<TChaosModel>(reopened.Value->Model);

        // The reference runs on the state that never left memory.
        auto swept = std::make_unique<TChaosModel>(core.Model());
        // Setting To equal to From makes the reference sweep a single pass at From's multiplier.
        swept->DistanceTo = swept->DistanceFrom;
        std::uint64_t generator = core.Generator();
        RunChaosGameStraightforward(*swept, generator, quiet);

        // One pass of IterationsPerPass steps, each hit counted into the walked copy's cell.
        for (std::int32_t i = 0; i < IterationsPerPass; ++i) {
            const SweepStep step = walker.Next();
            if (step.Hit)
                ++walked->Cell(step.HitX, step.HitY);
        }
        // Both the grid and the generator must end where the in-memory sweep left them.
        ExpectWalkEndsWhereTheSweepEnded(walker, *walked, *swept, generator);
    }
}

}  // namespace
