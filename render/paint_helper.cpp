#include "paint_helper.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

class PaintHelper {
public:
    // Never destroyed: the helper thread waits on it until the process ends, after static
    // destructors have run.
    static PaintHelper& Instance()
    {
        static PaintHelper* const helper = new PaintHelper;
        return *helper;
    }

    void Run(std::int32_t parts, void (*run)(void*, std::int32_t), void* work)
    {
        // One paint at a time shares the helper; any other runs on its own thread alone.
        std::unique_lock<std::mutex> turn(turn_, std::try_to_lock);
        if (!started_ || parts < 2 || !turn.owns_lock()) {
            for (std::int32_t i = 0; i < parts; ++i)
                run(work, i);
            return;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            run_ = run;
            work_ = work;
            ends_.store(Ends(0, parts), std::memory_order_relaxed);
            ++generation_;
            posted_ = true;
        }
        wake_.notify_one();
        TakeParts(run, work, true);
        // Withdraw the job, so that a helper that has not woken yet leaves it alone, and wait for
        // a helper that has taken parts to finish them.
        std::unique_lock<std::mutex> lock(mutex_);
        posted_ = false;
        idle_.wait(lock, [this] { return !helperBusy_; });
    }

private:
    PaintHelper()
    {
        if (std::thread::hardware_concurrency() < 2)
            return;
        try {
            std::thread([this] { Serve(); }).detach();
            started_ = true;
        } catch (const std::system_error&) {
            // No thread to be had: every paint runs on its caller alone.
        }
    }

    // The parts not yet taken are first to last - 1, packed into one word so that both ends move
    // in one atomic step: the caller takes from the first end, the helper from the last.
    static constexpr std::uint64_t Ends(std::uint32_t first, std::uint32_t last)
    {
        return std::uint64_t(first) << 32 | last;
    }

    void TakeParts(void (*run)(void*, std::int32_t), void* work, bool fromFirst)
    {
        std::uint64_t ends = ends_.load(std::memory_order_relaxed);
        for (;;) {
            const auto first = std::uint32_t(ends >> 32);
            const auto last = std::uint32_t(ends);
            if (first >= last)
                return;
            const std::uint64_t rest = fromFirst ? Ends(first + 1, last) : Ends(first, last - 1);
            if (ends_.compare_exchange_weak(ends, rest, std::memory_order_relaxed)) {
                run(work, std::int32_t(fromFirst ? first : last - 1));
                ends = ends_.load(std::memory_order_relaxed);
            }
        }
    }

    void Serve()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        std::uint64_t served = 0;
        for (;;) {
            wake_.wait(lock, [&] { return posted_ && generation_ != served; });
            served = generation_;
            helperBusy_ = true;
            const auto run = run_;
            void* const work = work_;
            lock.unlock();
            TakeParts(run, work, false);
            lock.lock();
            helperBusy_ = false;
            idle_.notify_one();
        }
    }

    bool started_ = false;
    std::mutex turn_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    // The job, guarded by mutex_ except for ends_.
    void (*run_)(void*, std::int32_t) = nullptr;
    void* work_ = nullptr;
    std::atomic<std::uint64_t> ends_{0};
    std::uint64_t generation_ = 0;
    bool posted_ = false;
    bool helperBusy_ = false;
};

}  // namespace

namespace paint_detail {

void RunPartsImpl(std::int32_t parts, void (*run)(void*, std::int32_t), void* work)
{
    PaintHelper::Instance().Run(parts, run, work);
}

}  // namespace paint_detail
