// The sweep on two threads when its helper thread hardly gets a turn: the whole process on one
// core, shared with threads that never sleep, so that every hand-over between the two sweep
// threads waits on the scheduler. The sweep must end, with the plain sweep's result. Nothing is
// timed: a thread that spins for a partner that cannot run takes only longer, but one that sleeps
// for a wake-up nobody sends hangs the test, and CTest's time limit ends it.

#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine_test_support.h"
#include "vertex_rules.h"

namespace {

using namespace engine_test;

// Keeps the calling thread, and every thread it starts meanwhile, on the first core it may use.
class OnOneCore {
public:
    OnOneCore()
    {
        CPU_ZERO(&allowed_);
        if (sched_getaffinity(0, sizeof allowed_, &allowed_) != 0) {
            error_ = errno;
            return;
        }
        int core = 0;
        while (!CPU_ISSET(core, &allowed_))
            ++core;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(core, &one);
        if (sched_setaffinity(0, sizeof one, &one) != 0)
            error_ = errno;
        else
            pinned_ = true;
    }
    ~OnOneCore()
    {
        if (pinned_)
            sched_setaffinity(0, sizeof allowed_, &allowed_);
    }
    OnOneCore(const OnOneCore&) = delete;
    OnOneCore& operator=(const OnOneCore&) = delete;

    // Empty once pinned, else why not.
    std::string Error() const { return pinned_ ? std::string() : std::strerror(error_); }

private:
    cpu_set_t allowed_;
    bool pinned_ = false;
    int error_ = 0;
};

// Threads that want the processor all the time, until destroyed.
class BusyThreads {
public:
    explicit BusyThreads(int count)
    {
        for (int i = 0; i < count; ++i)
            threads_.emplace_back([this] {
                while (!stop_.load(std::memory_order_relaxed)) {
                }
            });
    }
    ~BusyThreads()
    {
        stop_.store(true, std::memory_order_relaxed);
        for (std::thread& thread : threads_)
            thread.join();
    }
    BusyThreads(const BusyThreads&) = delete;
    BusyThreads& operator=(const BusyThreads&) = delete;

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

struct StarvedCase {
    const char* Name;
    std::vector<Vertex> Vertices;
    VertexRule Rule;
    int From, To, Step;  // slider positions
};

// A new helper thread for every run, and with it a new start of the hand-overs.
constexpr int Runs = 3;

TEST(SweepWithAStarvedHelper, EndsWithThePlainSweepsResult)
{
    const std::vector<Vertex> pentagon = {{250, 5}, {483, 174}, {394, 448}, {106, 448}, {17, 174}};
    const StarvedCase cases[] = {
        // Each pass's segments shared between the threads.
        {"triangle, 21 passes", Triangle, VertexRule::Any, 30, 70, 20},
        // Each pass's vertex choices drawn on both threads, then its segments shared.
        {"pentagon, not a neighbour of the last one, 11 passes", pentagon, VertexRule::NotNeighbour, 50, 70, 20},
    };
    for (const StarvedCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto prepare = [&c] {
            auto model = ModelAtLoad();
            PlaceAll(*model, c.Vertices);
            model->Rule = c.Rule;
            SetRange(*model, c.From, c.To, c.Step);
            return model;
        };
        auto plain = prepare();
        std::uint64_t plainState = RandomStateAtLoad;
        RecordingListener plainListener(*plain);
        for (int run = 0; run < Runs; ++run)
            RunChaosGameStraightforward(*plain, plainState, plainListener);

        auto starved = prepare();
        std::uint64_t starvedState = RandomStateAtLoad;
        RecordingListener starvedListener(*starved);
        {
            OnOneCore pin;
            ASSERT_EQ(pin.Error(), "") << "cannot keep the test on one core";
            // Started after pinning, so on the same core, as is the sweep's helper.
            BusyThreads busy(2);
            for (int run = 0; run < Runs; ++run)
                RunChaosGame(*starved, starvedState, starvedListener, 2);
        }

        EXPECT_TRUE(starved->HitGrid == plain->HitGrid);
        EXPECT_EQ(Bits(starved->MaxHits), Bits(plain->MaxHits));
        EXPECT_EQ(starved->IterationCount, plain->IterationCount);
        EXPECT_EQ(Bits(starved->WalkX), Bits(plain->WalkX));
        EXPECT_EQ(Bits(starved->WalkY), Bits(plain->WalkY));
        EXPECT_EQ(starvedState, plainState);
        EXPECT_EQ(starved->LastVertex, plain->LastVertex);
        EXPECT_EQ(starved->VertexBeforeLast, plain->VertexBeforeLast);
        EXPECT_EQ(starvedListener.Progress, plainListener.Progress);
        EXPECT_EQ(starvedListener.FinishedCalls, Runs);
        EXPECT_EQ(Bits(starvedListener.FinishedMaxHits), Bits(plainListener.FinishedMaxHits));
    }
}

}  // namespace
