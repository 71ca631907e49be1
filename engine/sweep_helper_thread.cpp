#include "sweep_helper_thread.h"

#include "simd.h"

// Passes follow each other within microseconds, so a short spin saves the wake-up of a sleeping
// thread; a longer wait falls back to sleeping.
template <class Predicate>
void HelperThread::Await(Predicate ready) const
{
    for (int spin = 0; spin < 4000; ++spin) {
        if (ready(state_.load(std::memory_order_acquire)))
            return;
        simd::SpinPause();
    }
    for (State seen = state_.load(std::memory_order_acquire); !ready(seen);
         seen = state_.load(std::memory_order_acquire))
        state_.wait(seen, std::memory_order_acquire);
}

HelperThread::HelperThread() : thread_([this] { Loop(); }) {}

HelperThread::~HelperThread()
{
    if (offered_)
        Finish();
    state_.store(State::Quit, std::memory_order_release);
    state_.notify_one();
    thread_.join();
}

void HelperThread::Offer(void* job, void (*run)(void*))
{
    job_ = job;
    run_ = run;
    offered_ = true;
    state_.store(State::Offered, std::memory_order_release);
    state_.notify_one();
}

void HelperThread::Finish()
{
    offered_ = false;
    State offered = State::Offered;
    if (state_.compare_exchange_strong(offered, State::TakenBack, std::memory_order_acq_rel)) {
        run_(job_);
        return;
    }
    Await([](State seen) { return seen == State::Done; });
}

void HelperThread::Loop()
{
    for (;;) {
        Await([](State seen) { return seen == State::Offered || seen == State::Quit; });
        State offered = State::Offered;
        if (state_.compare_exchange_strong(offered, State::Running, std::memory_order_acq_rel)) {
            run_(job_);
            state_.store(State::Done, std::memory_order_release);
            state_.notify_one();
        } else if (offered == State::Quit) {
            return;
        }
        // Otherwise the caller took the job back before this thread got to it.
    }
}
