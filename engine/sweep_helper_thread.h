#pragma once
// The sweep's second thread, which takes one share of a pass off the calling thread.

#include <atomic>
#include <cstdint>
#include <thread>

// The second core's share of a pass. The sweep stays synchronous and deterministic: the caller
// offers one job, runs its own share, then either takes the offered job back (when the helper has
// not started it, say because the other core is busy elsewhere) or waits for the helper to finish
// it. Verification only starts after that, so the result never depends on timing. The helper lives
// for one sweep and is joined before the sweep reports its end.
//
// A job is any callable taking no argument, called by reference; it must stay alive until Finish
// returns and must not throw. Offer and Finish alternate, from one calling thread.
class HelperThread {
public:
    HelperThread();
    // Finishes an offered job first, then wakes the idle helper and joins it.
    ~HelperThread();

    HelperThread(const HelperThread&) = delete;
    HelperThread& operator=(const HelperThread&) = delete;

    template <class Job>
    void Offer(Job& job)
    {
        Offer(&job, [](void* offered) { (*static_cast<Job*>(offered))(); });
    }

    // Returns once the offered job has run, on whichever thread: everything it wrote is then
    // visible to the caller.
    void Finish();

private:
    // Who has the job. Only the transitions below happen, each by the one thread named:
    //   Idle or Done or TakenBack -> Offered  the caller, with a new job
    //   Offered -> Running                    the helper, which then runs it
    //   Running -> Done                       the helper, once the job has returned
    //   Offered -> TakenBack                  the caller, which then runs it itself
    //   any but Offered or Running -> Quit    the caller's destructor
    enum class State : std::uint32_t { Idle, Offered, Running, Done, TakenBack, Quit };

    void Offer(void* job, void (*run)(void*));
    template <class Predicate>
    void Await(Predicate ready) const;
    void Loop();

    std::atomic<State> state_{State::Idle};
    // Written by the caller before it publishes the offer, read by whichever thread runs it.
    void* job_ = nullptr;
    void (*run_)(void*) = nullptr;
    bool offered_ = false;  // the caller's own: an offer awaits its Finish
    std::thread thread_;
};
