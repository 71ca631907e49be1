// The sweep's second thread on its own: an offered job runs exactly once, on the helper when it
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

const std::vector<int> WrittenPattern(4096, 7);

struct ProbeWork {
    std::atomic<bool> Started{false};
    std::chrono::milliseconds Duration{0};  // how long it works after announcing its start
    int Runs = 0;
    std::thread::id RanOn;
    std::vector<int> Written;

    void operator()()
    {
        Started.store(true, std::memory_order_relaxed);
        std::this_thread::sleep_for(Duration);
        ++Runs;
        RanOn = std::this_thread::get_id();
        Written = WrittenPattern;
    }
};

using Helper = HelperThread;

// Long enough for the helper to stop spinning on its next offer and go to sleep.
void LetTheHelperFallAsleep()
{
    std::this_thread::sleep_for(20ms);
}

// Offers `work` and returns once the helper has started it.
void HandToHelper(Helper& helper, ProbeWork& work)
{
    helper.Offer(work);
    while (!work.Started.load(std::memory_order_relaxed))
        std::this_thread::yield();
}

// Offers `work` and takes it back at once where the helper has not woken up to it yet.
void OfferAndFinishAtOnce(Helper& helper, ProbeWork& work)
{
    helper.Offer(work);
    helper.Finish();
}

TEST(SweepHelperThread, FinishWaitsForTheJobTheHelperHasStartedAndSeesAllItWrote)
{
    Helper helper;
    ProbeWork work;
    work.Duration = 50ms;
    HandToHelper(helper, work);
    helper.Finish();
    EXPECT_EQ(work.Runs, 1);
    EXPECT_NE(work.RanOn, std::this_thread::get_id());
    EXPECT_EQ(work.Written, WrittenPattern);
}

TEST(SweepHelperThread, RunsOneJobAfterAnotherOnItsOwnThread)
{
    Helper helper;
    std::deque<ProbeWork> works(20);
    for (ProbeWork& work : works) {
        HandToHelper(helper, work);
        helper.Finish();
    }
    for (const ProbeWork& work : works) {
        EXPECT_EQ(work.Runs, 1);
        EXPECT_EQ(work.RanOn, works.front().RanOn);
        EXPECT_EQ(work.Written, WrittenPattern);
    }
    EXPECT_NE(works.front().RanOn, std::this_thread::get_id());
}

TEST(SweepHelperThread, FinishTakesBackAJobTheSleepingHelperHasNotStarted)
{
    Helper helper;
    std::deque<ProbeWork> works;
    bool takenBack = false;
    // The helper needs some microseconds to wake up, the caller's Finish right after the offer
    // nanoseconds; a few rounds make room for a scheduler that lets the helper win anyway.
    for (int round = 0; round < 50 && !takenBack; ++round) {
        LetTheHelperFallAsleep();
        ProbeWork& offered = works.emplace_back();
        OfferAndFinishAtOnce(helper, offered);
        EXPECT_EQ(offered.Runs, 1);
        EXPECT_EQ(offered.Written, WrittenPattern);
        takenBack = offered.RanOn == std::this_thread::get_id();
        // The helper wakes up to the offer it lost and must leave it alone; once it has started
        // the next one, it is past the old one.
        LetTheHelperFallAsleep();
        ProbeWork& next = works.emplace_back();
        HandToHelper(helper, next);
        helper.Finish();
    }
    EXPECT_TRUE(takenBack) << "the helper started every job offered to it while it slept";
    for (const ProbeWork& work : works)
        EXPECT_EQ(work.Runs, 1);
}

// What the helper last saw before it is told to quit while it sleeps.
enum class History { NothingOffered, ItsOwnJob, AJobOfferedAndFinishedAtOnce };

const char* Name(History history)
{
    switch (history) {
    case History::NothingOffered:
        return "AfterNothingWasOffered";
    case History::ItsOwnJob:
        return "AfterRunningAJob";
    case History::AJobOfferedAndFinishedAtOnce:
        return "AfterAJobWasFinishedAtOnce";
    }
    return "";
}

void PrintTo(History history, std::ostream* out)
{
    *out << Name(history);
}

class SweepHelperThreadQuits : public testing::TestWithParam<History> {};

INSTANTIATE_TEST_SUITE_P(WhileIdle, SweepHelperThreadQuits,
                         testing::Values(History::NothingOffered, History::ItsOwnJob,
                                         History::AJobOfferedAndFinishedAtOnce),
                         [](const testing::TestParamInfo<History>& info) { return std::string(Name(info.param)); });

// The destructor must wake the sleeping helper and join it. One that does not would hang the
// test run; a watchdog ends it with a message instead.
void DestroyWithin(std::unique_ptr<Helper> helper, std::chrono::seconds limit)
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
    auto helper = std::make_unique<Helper>();
    ProbeWork work;
    switch (GetParam()) {
    case History::NothingOffered:
        break;
    case History::ItsOwnJob:
        HandToHelper(*helper, work);
        helper->Finish();
        break;
    case History::AJobOfferedAndFinishedAtOnce:
        LetTheHelperFallAsleep();
        OfferAndFinishAtOnce(*helper, work);
        break;
    }
    LetTheHelperFallAsleep();
    DestroyWithin(std::move(helper), 10s);
    EXPECT_EQ(work.Runs, GetParam() == History::NothingOffered ? 0 : 1);
}

// Any callable will do; one still offered when the helper is destroyed runs once, on either
// thread, before the helper quits.
TEST(SweepHelperThread, DestroyedWithAnOfferOpenRunsItOnceAndQuits)
{
    auto helper = std::make_unique<Helper>();
    int runs = 0;
    std::vector<int> written;
    auto job = [&runs, &written] {
        ++runs;
        written = WrittenPattern;
    };
    LetTheHelperFallAsleep();
    helper->Offer(job);
    DestroyWithin(std::move(helper), 10s);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(written, WrittenPattern);
}

}  // namespace
