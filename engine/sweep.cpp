#include "sweep.h"

#include "random.h"

void RunChaosGame(TChaosModel& model, std::uint64_t& randomState, SweepListener& listener)
{
    RunChaosGameStraightforward(model, randomState, listener);
}

void RunChaosGame(SweepListener& listener)
{
    RunChaosGame(ChaosModel, RandomState, listener);
}
