// The sweep's second thread on its own: an offered group runs exactly once, on the helper when it
// has started it and on the caller when it has not, its results reach the caller, and the helper
// quits when told to while it sleeps. The work records in plain memory, so that a missing
// hand-over also shows as a data race in the ThreadSanitizer build.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <future>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "sweep_helper_thread.h"

namespace {

using namespace std::chrono_literals;

const std::vector<int> Written(4096, 7);

struct TProbeWork {
    std::atomic<bool> started{false};
    std::chrono::milliseconds duration{0};  // how long it works after announcing its start
    int runs = 0;
    std::thread::id ranOn;
    std::vector<int> written;

    void Run()
    {
        started.store(true, std::memory_order_relaxed);
        std::this_thread::sleep_for(duration);
        ++runs;
        ranOn = std::this_thread::get_id();
        written = Written;
    }
};

using THelper = THelperThread<TProbeWork>;

// Long enough for the helper to stop spinning on its next offer and go to sleep.
void LetTheHelperFallAsleep()
{
    std::this_thread::sleep_for(20ms);
}

// Offers `work` and returns once the helper has started it.
void HandToHelper(THelper& helper, TProbeWork& work)
{
    helper.Offer(work);
    while (!work.started.load(std::memory_order_relaxed))
        std::this_thread::yield();
}

// Offers `work` and takes it back at once where the helper has not woken up to it yet.
void OfferAndFinishAtOnce(THelper& helper, TProbeWork& work)
{
    helper.Offer(work);
    helper.Finish();
}

TEST(SweepHelperThread, FinishWaitsForTheGroupTheHelperHasStartedAndSeesAllItWrote)
{
    THelper helper;
    TProbeWork work;
    work.duration = 50ms;
    HandToHelper(helper, work);
    helper.Finish();
    EXPECT_EQ(work.runs, 1);
    EXPECT_NE(work.ranOn, std::this_thread::get_id());
    EXPECT_EQ(work.written, Written);
}

TEST(SweepHelperThread, RunsOneGroupAfterAnotherOnItsOwnThread)
{
    THelper helper;
    std::deque<TProbeWork> works(20);
    for (TProbeWork& work : works) {
        HandToHelper(helper, work);
        helper.Finish();
    }
    for (const TProbeWork& work : works) {
        EXPECT_EQ(work.runs, 1);
        EXPECT_EQ(work.ranOn, works.front().ranOn);
        EXPECT_EQ(work.written, Written);
    }
    EXPECT_NE(works.front().ranOn, std::this_thread::get_id());
}

TEST(SweepHelperThread, FinishTakesBackAGroupTheSleepingHelperHasNotStarted)
{
    THelper helper;
    std::deque<TProbeWork> works;
    bool takenBack = false;
    // The helper needs some microseconds to wake up, the caller's Finish right after the offer
    // nanoseconds; a few rounds make room for a scheduler that lets the helper win anyway.
    for (int round = 0; round < 50 && !takenBack; ++round) {
        LetTheHelperFallAsleep();
        TProbeWork& offered = works.emplace_back();
        OfferAndFinishAtOnce(helper, offered);
        EXPECT_EQ(offered.runs, 1);
        EXPECT_EQ(offered.written, Written);
        takenBack = offered.ranOn == std::this_thread::get_id();
        // The helper wakes up to the offer it lost and must leave it alone; once it has started
        // the next one, it is past the old one.
        LetTheHelperFallAsleep();
        TProbeWork& next = works.emplace_back();
        HandToHelper(helper, next);
        helper.Finish();
    }
    EXPECT_TRUE(takenBack) << "the helper started every group offered to it while it slept";
    for (const TProbeWork& work : works)
        EXPECT_EQ(work.runs, 1);
}

// What the helper last saw before it is told to quit while it sleeps.
enum class THistory { NothingOffered, ItsOwnGroup, AGroupOfferedAndFinishedAtOnce };

const char* Name(THistory history)
{
    switch (history) {
    case THistory::NothingOffered: return "AfterNothingWasOffered";
    case THistory::ItsOwnGroup: return "AfterRunningAGroup";
    case THistory::AGroupOfferedAndFinishedAtOnce: return "AfterAGroupWasFinishedAtOnce";
    }
    return "";
}

void PrintTo(THistory history, std::ostream* out)
{
    *out << Name(history);
}

class SweepHelperThreadQuits : public testing::TestWithParam<THistory> {};

INSTANTIATE_TEST_SUITE_P(
    WhileIdle, SweepHelperThreadQuits,
    testing::Values(THistory::NothingOffered, THistory::ItsOwnGroup, THistory::AGroupOfferedAndFinishedAtOnce),
    [](const testing::TestParamInfo<THistory>& info) { return std::string(Name(info.param)); });

// The destructor must wake the sleeping helper and join it. One that does not would hang the
// test run; a watchdog ends it with a message instead.
void DestroyWithin(std::unique_ptr<THelper> helper, std::chrono::seconds limit)
{
    std::promise<void> joined;
    std::future<void> done = joined.get_future();
    std::thread destroyer([&] {
        helper.reset();
        joined.set_value();
    });
    if (done.wait_for(limit) != std::future_status::ready) {
        std::fprintf(stderr, "the sweep's helper thread did not quit within %lld s\n",
                     static_cast<long long>(limit.count()));
        std::fflush(stderr);
        std::_Exit(1);
    }
    destroyer.join();
}

TEST_P(SweepHelperThreadQuits, WhenDestroyedAndRunsNothingMore)
{
    auto helper = std::make_unique<THelper>();
    TProbeWork work;
    switch (GetParam()) {
    case THistory::NothingOffered:
        break;
    case THistory::ItsOwnGroup:
        HandToHelper(*helper, work);
        helper->Finish();
        break;
    case THistory::AGroupOfferedAndFinishedAtOnce:
        LetTheHelperFallAsleep();
        OfferAndFinishAtOnce(*helper, work);
        break;
    }
    LetTheHelperFallAsleep();
    DestroyWithin(std::move(helper), 10s);
    EXPECT_EQ(work.runs, GetParam() == THistory::NothingOffered ? 0 : 1);
}

}  // namespace
