#include "sweep_movie.h"

#include <algorithm>

#include "grid_painter.h"
#include "image_sink.h"
#include "sweep_rules.h"

std::optional<MovieMode> MovieModeNamed(const std::string& name)
{
    if (name == "alone")
        return MovieMode::Alone;
    if (name == "growing")
        return MovieMode::Growing;
    return std::nullopt;
}

std::int32_t KeepAddedHits(std::span<std::int32_t, CellCount> grid, std::span<const std::int32_t, CellCount> before)
{
    std::int32_t largest = 1;
    for (std::size_t i = 0; i < grid.size(); ++i) {
        grid[i] -= before[i];
        largest = std::max(largest, grid[i]);
    }
    return largest;
}

std::int64_t SweepPassCount(const TChaosModel& model)
{
    TChaosModel settings;
    settings.DistanceFrom = model.DistanceFrom;
    settings.DistanceTo = model.DistanceTo;
    settings.DistanceStep = model.DistanceStep;
    settings.DistanceMultiplier = model.DistanceFrom;
    std::int64_t passes = 0;
    for (bool running = settings.DistanceMultiplier <= settings.DistanceTo; running;
         running = sweep_rules::NextMultiplier(settings))
        ++passes;
    return passes;
}

SweepMovie::SweepMovie(MovieWriter& writer, MovieMode mode, const TChaosModel& start)
    : writer_(writer),
      mode_(mode),
      scheme_(start.ColorScheme),
      frame_(std::make_unique<TChaosModel>()),
      sink_(std::make_unique<ImageSink>())
{
    frame_->ColorMultiplier = start.ColorMultiplier;
    frame_->ColorScheme = start.ColorScheme;
    if (mode_ == MovieMode::Alone)
        before_.assign(start.HitGrid.begin(), start.HitGrid.end());
    painter_ = std::thread([this] { Paint(); });
}

SweepMovie::~SweepMovie()
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        ending_ = true;
        stopped_ = true;
    }
    changed_.notify_all();
    painter_.join();
}

bool SweepMovie::AddPass(const TChaosModel& model)
{
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [this] { return queue_.size() < QueueLength || stopped_; });
    if (stopped_ || ending_ || writer_.Cancelled())
        return false;
    Pass pass;
    if (!spare_.empty()) {
        pass.Grid = std::move(spare_.back());
        spare_.pop_back();
    }
    hold.unlock();
    pass.Grid.assign(model.HitGrid.begin(), model.HitGrid.end());
    pass.MaxHits = model.MaxHits;
    hold.lock();
    queue_.push_back(std::move(pass));
    changed_.notify_all();
    return true;
}

bool SweepMovie::Finish()
{
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [this] { return queue_.empty() || stopped_; });
    return !stopped_;
}

void SweepMovie::Paint()
{
    // Out of memory, the recording stops as when the writer refuses a frame, instead of the
    // exception ending the process.
    try {
        PaintQueue();
    } catch (const std::exception&) {
        std::lock_guard<std::mutex> hold(lock_);
        stopped_ = true;
        changed_.notify_all();
    }
}

void SweepMovie::PaintQueue()
{
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        changed_.wait(hold, [this] { return !queue_.empty() || ending_; });
        if (stopped_ || queue_.empty())
            return;
        Pass pass = std::move(queue_.front());
        hold.unlock();
        PaintFrame(pass);
        const bool taken = writer_.AddFrame(sink_->Image().data());
        hold.lock();
        // Taken off the queue only now, so that Finish returns once the last frame is with the writer.
        queue_.pop_front();
        spare_.push_back(std::move(pass.Grid));
        if (taken)
            ++painted_;
        else
            stopped_ = true;
        changed_.notify_all();
    }
}

void SweepMovie::PaintFrame(Pass& pass)
{
    TChaosModel& frame = *frame_;
    if (mode_ == MovieMode::Growing) {
        std::copy(pass.Grid.begin(), pass.Grid.end(), frame.HitGrid.begin());
        frame.MaxHits = pass.MaxHits;
    } else {
        std::copy(pass.Grid.begin(), pass.Grid.end(), frame.HitGrid.begin());
        frame.MaxHits =
            KeepAddedHits(frame.HitGrid, std::span<const std::int32_t, CellCount>(before_.data(), CellCount));
        // This pass's grid is the next one's "before"; the old one goes back for reuse.
        std::swap(before_, pass.Grid);
    }
    PaintGrid(frame, scheme_, *sink_);
}

namespace {

// Hands each pass's grid to the recorder; reports go on to the caller's listener.
class RecordingListener final : public SweepListener {
public:
    RecordingListener(SweepMovie& movie, SweepListener& progress) : movie_(movie), progress_(progress) {}
    void SweepProgress(std::int32_t percent) override { progress_.SweepProgress(percent); }
    void SweepFinished(double maxHits, std::int64_t iterationCount) override
    {
        progress_.SweepFinished(maxHits, iterationCount);
    }
    bool WantsEachPass() const override { return true; }
    void PassFinished(const TChaosModel& model) override { movie_.AddPass(model); }

private:
    SweepMovie& movie_;
    SweepListener& progress_;
};

}  // namespace

void RecordSweep(TChaosModel& model, std::uint64_t& randomState, SweepMovie& movie, SweepListener& progress,
                 VertexCredits& credits)
{
    RecordingListener recording(movie, progress);
    RunChaosGame(model, randomState, recording, DefaultSweepThreads(), credits);
}
