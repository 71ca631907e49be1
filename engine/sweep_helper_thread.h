#pragma once
// The sweep's second thread, which takes one share of a pass off the calling thread.

#include <atomic>
#include <cstdint>
#include <thread>

#include "simd.h"

// The second core's share of a pass. The sweep stays synchronous and deterministic: the caller
// offers one group, runs the other itself, then either takes the offered group back (when the
// helper has not started it, say because the other core is busy elsewhere) or waits for the helper
// to finish it. Verification only starts after that, so the result never depends on timing. The
// helper lives for one sweep and is joined before the sweep reports its end.
//
// TWork is what one offer hands over: anything with a `void Run()`. A template rather than a
// virtual call, so that the sweep calls its group's walk directly, as it always has. Offer and
// Finish alternate, from one calling thread.
template <class TWork>
class THelperThread {
public:
    THelperThread() : thread_([this] { Loop(); }) {}

    ~THelperThread()
    {
        quit_.store(true, std::memory_order_relaxed);
        offer_.fetch_add(1, std::memory_order_release);
        offer_.notify_one();
        thread_.join();
    }

    THelperThread(const THelperThread&) = delete;
    THelperThread& operator=(const THelperThread&) = delete;

    void Offer(TWork& group)
    {
        group_ = &group;
        ticket_ = offer_.load(std::memory_order_relaxed) + 1;
        state_.store(ticket_ * 4 + Open, std::memory_order_release);
        offer_.store(ticket_, std::memory_order_release);
        offer_.notify_one();
    }

    // Returns once the offered group has run, on whichever thread: everything it wrote is then
    // visible to the caller.
    void Finish()
    {
        std::uint32_t open = ticket_ * 4 + Open;
        if (state_.compare_exchange_strong(open, ticket_ * 4 + TakenBack, std::memory_order_acq_rel)) {
            group_->Run();
            return;
        }
        AwaitValue(state_, ticket_ * 4 + Done);
    }

private:
    // The low two bits of state_ say who has the group of offer number state_ / 4.
    static constexpr std::uint32_t Open = 0;
    static constexpr std::uint32_t Taken = 1;
    static constexpr std::uint32_t Done = 2;
    static constexpr std::uint32_t TakenBack = 3;

    // Passes follow each other within microseconds, so a short spin saves the wake-up of a
    // sleeping thread; a longer wait falls back to sleeping.
    template <class TPredicate>
    static void Await(std::atomic<std::uint32_t>& word, TPredicate ready)
    {
        for (int spin = 0; spin < 4000; ++spin) {
            if (ready(word.load(std::memory_order_acquire)))
                return;
            simd::SpinPause();
        }
        for (std::uint32_t seen = word.load(std::memory_order_acquire); !ready(seen);
             seen = word.load(std::memory_order_acquire))
            word.wait(seen, std::memory_order_acquire);
    }

    static void AwaitValue(std::atomic<std::uint32_t>& word, std::uint32_t value)
    {
        Await(word, [value](std::uint32_t seen) { return seen == value; });
    }

    void Loop()
    {
        for (std::uint32_t seen = 0;;) {
            Await(offer_, [seen](std::uint32_t offer) { return offer != seen; });
            seen = offer_.load(std::memory_order_acquire);
            if (quit_.load(std::memory_order_relaxed))
                return;
            // Fails when the caller has taken this offer back, or already made a newer one.
            std::uint32_t open = seen * 4 + Open;
            if (state_.compare_exchange_strong(open, seen * 4 + Taken, std::memory_order_acq_rel)) {
                group_->Run();
                state_.store(seen * 4 + Done, std::memory_order_release);
                state_.notify_one();
            }
        }
    }

    std::atomic<std::uint32_t> offer_{0};
    std::atomic<std::uint32_t> state_{0};
    std::atomic<bool> quit_{false};
    TWork* group_ = nullptr;    // written before the offer is published
    std::uint32_t ticket_ = 0;  // the caller's own
    std::thread thread_;
};
