/*
 * Keeps up to 64 paths in fixed slots that a signal handler reads without locks, and on SIGINT,
 * SIGTERM, SIGHUP or SIGPIPE unlinks every armed one before the signal takes its default effect.
 * RemoveOnSignal installs the handlers on first use and claims a free slot by compare-and-swap.
 * ForgetOnSignal frees the slot that holds a path. SignalsHeldOff blocks the same signals in the
 * calling thread for the span of a scope.
 */
#include "removal_on_signal.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>

namespace {

constexpr int Signals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// The handler may only call async-signal-safe functions, so the paths live in fixed slots that
// it reads without locks: a slot is claimed, filled, then armed.
enum SlotState : int { Free, Filling, Armed };

struct Slot {
    std::atomic<int> State{Free};
    char Path[PATH_MAX];
};

// Static storage, so the handler never allocates or locks to find the paths.
std::array<Slot, 64> slots;
// The handler reads State from signal context, which is well defined only for lock-free atomics.
static_assert(std::atomic<int>::is_always_lock_free);

void RemoveAndResignal(int signal)
{
    // unlink may change errno, and restoring it leaves the interrupted code's errno as it was.
    const int savedErrno = errno;
    for (Slot& slot : slots) {
        if (slot.State.load(std::memory_order_acquire) == Armed)
            unlink(slot.Path);
    }
    errno = savedErrno;
    // SA_RESETHAND has restored the default action and SA_NODEFER lets it happen right now.
    raise(signal);
}

void InstallHandlersOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (int signal : Signals) {
            struct sigaction current {};
            if (sigaction(signal, nullptr, &current) != 0)
                continue;
            // sa_handler shares storage with sa_sigaction, so SA_SIGINFO is checked before the
            // handler is compared with SIG_DFL.
            const bool untouched = !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_DFL;
            if (!untouched)
                continue;
            struct sigaction action {};
            action.sa_handler = RemoveAndResignal;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESETHAND | SA_NODEFER;
            sigaction(signal, &action, nullptr);
        }
    });
}

sigset_t HeldSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : Signals)
        sigaddset(&set, signal);
    return set;
}

}  // namespace

void RemoveOnSignal(const std::string& path)
{
    // A path that cannot fit with its terminating zero in a slot's PATH_MAX bytes is not
    // remembered.
    if (path.size() >= PATH_MAX)
        return;
    InstallHandlersOnce();
    for (Slot& slot : slots) {
        int expected = Free;
        // Free to Filling gives the slot to this caller alone, and the handler skips Filling
        // slots, so it never reads a half-copied path.
        if (!slot.State.compare_exchange_strong(expected, Filling, std::memory_order_acq_rel))
            continue;
        std::memcpy(slot.Path, path.c_str(), path.size() + 1);
        slot.State.store(Armed, std::memory_order_release);
        return;
    }
}

void ForgetOnSignal(const std::string& path)
{
    for (Slot& slot : slots) {
        if (slot.State.load(std::memory_order_acquire) == Armed && path == slot.Path) {
            slot.State.store(Free, std::memory_order_release);
            return;
        }
    }
}

SignalsHeldOff::SignalsHeldOff()
{
    const sigset_t held = HeldSignals();
    pthread_sigmask(SIG_BLOCK, &held, &saved_);
}

SignalsHeldOff::~SignalsHeldOff()
{
    pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}
