/*
 * Records a sweep as a movie with a painter thread between the sweep and the writer. AddPass
 * copies each pass's grid, and for schemes by vertex its credits, into a queue of at most
 * QueueLength passes. The painter thread turns each pass into a picture and sound and hands them
 * to MovieWriter::AddFrame, then returns the buffers to spare lists for reuse. In Alone mode the
 * painter carries the previous pass's grid and colour sums from frame to frame, so passes are
 * painted strictly in the order they were added. A refused frame, an exception or the destructor
 * sets stopped_, after which AddPass and Finish return false.
 */
#include "sweep_movie.h"

#include <algorithm>

#include "grid_painter.h"
#include "image_sink.h"
#include "picture_painter.h"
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
    // Starts at 1 so that a pass that added nothing is still painted with a MaxHits of 1. Example:
    // cells 5 and 2 over before-values 3 and 2 become 2 and 0, giving 2.
    std::int32_t largest = 1;
    for (std::size_t i = 0; i < grid.size(); ++i) {
        grid[i] -= before[i];
        largest = std::max(largest, grid[i]);
    }
    return largest;
}

std::int64_t SweepPassCount(const TChaosModel& model)
{
    // Works on a fresh model that holds only the range, leaving `model` untouched. It counts the
    // pass at DistanceFrom and then one more for each time NextMultiplier advances; a DistanceFrom
    // above DistanceTo counts none.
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

SweepMovie::SweepMovie(MovieWriter& writer, MovieMode mode, const TChaosModel& start, const VertexCredits& startCredits,
                       const VertexPalette& palette)
    : writer_(writer),
      mode_(mode),
      scheme_(start.ColorScheme),
      frame_(std::make_unique<TChaosModel>()),
      sink_(std::make_unique<ImageSink>()),
      byVertex_(IsVertexScheme(start.ColorScheme)),
      palette_(palette)
{
    frame_->ColorMultiplier = start.ColorMultiplier;
    frame_->ColorScheme = start.ColorScheme;
    // The start's grid and colour sums are what the first pass is subtracted from; in Growing mode
    // none of this is kept.
    if (mode_ == MovieMode::Alone) {
        before_.assign(start.HitGrid.begin(), start.HitGrid.end());
        if (byVertex_) {
            sumsBefore_ = ColorSums(startCredits, palette_);
            passSums_.resize(sumsBefore_.size());
        }
    }
    if (writer_.HasSoundtrack())
        soundtrack_ = std::make_unique<SweepSoundtrack>(writer_.Fps(), writer_.SoundtrackRate());
    // Started in the body, after every member the painter reads has been initialised.
    painter_ = std::thread([this] { Paint(); });
}

SweepMovie::~SweepMovie()
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        ending_ = true;
        // stopped_ makes the painter return at its next check even with passes still queued, and
        // makes AddPass refuse.
        stopped_ = true;
    }
    changed_.notify_all();
    painter_.join();
}

bool SweepMovie::AddPass(const TChaosModel& model, const VertexCredits& credits)
{
    std::unique_lock<std::mutex> hold(lock_);
    // The sweep waits here while QueueLength passes wait to be painted; a stop wakes it.
    changed_.wait(hold, [this] { return queue_.size() < QueueLength || stopped_; });
    // The writer's cancel is checked too, so the sweep stops without waiting for a refused frame.
    if (stopped_ || ending_ || writer_.Cancelled())
        return false;
    Pass pass;
    if (!spare_.empty()) {
        pass.Grid = std::move(spare_.back());
        spare_.pop_back();
    }
    if (byVertex_ && !spareCredits_.empty()) {
        pass.Credits = std::move(spareCredits_.back());
        spareCredits_.pop_back();
    }
    // The copies run unlocked, so the painter can take the previous pass meanwhile.
    hold.unlock();
    pass.Grid.assign(model.HitGrid.begin(), model.HitGrid.end());
    pass.MaxHits = model.MaxHits;
    if (byVertex_) {
        // The sweep goes on crediting as soon as this returns: the painter gets a copy.
        if (pass.Credits)
            *pass.Credits = credits;
        else
            pass.Credits = std::make_unique<VertexCredits>(credits);
    }
    hold.lock();
    queue_.push_back(std::move(pass));
    changed_.notify_all();
    return true;
}

bool SweepMovie::Finish()
{
    std::unique_lock<std::mutex> hold(lock_);
    // Passes leave the queue only after AddFrame has returned, so an empty queue means every frame
    // is with the writer.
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
        // The destructor sets ending_ and stopped_ together, so the painter wakes and returns
        // without painting what is left.
        changed_.wait(hold, [this] { return !queue_.empty() || ending_; });
        if (stopped_ || queue_.empty())
            return;
        // Moved out but left in the queue, so AddPass still counts it against QueueLength and
        // Finish still waits for it.
        Pass pass = std::move(queue_.front());
        hold.unlock();
        PaintFrame(pass);
        // May wait on the writer's full queue, which in turn fills this queue and makes AddPass
        // wait: the sweep runs no faster than the encoder.
        const bool taken =
            writer_.AddFrame(sink_->Image().data(), soundtrack_ ? sound_.data() : nullptr, std::int64_t(sound_.size()));
        hold.lock();
        // Taken off the queue only now, so that Finish returns once the last frame is with the writer.
        queue_.pop_front();
        // In Alone mode PaintFrame has swapped the grid, so this is the old before_ grid going
        // back for reuse.
        spare_.push_back(std::move(pass.Grid));
        if (pass.Credits)
            spareCredits_.push_back(std::move(pass.Credits));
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
        // Growing shows the grid as the sweep left it, painted with the sweep's own MaxHits.
        std::copy(pass.Grid.begin(), pass.Grid.end(), frame.HitGrid.begin());
        frame.MaxHits = pass.MaxHits;
    } else {
        std::copy(pass.Grid.begin(), pass.Grid.end(), frame.HitGrid.begin());
        frame.MaxHits =
            KeepAddedHits(frame.HitGrid, std::span<const std::int32_t, CellCount>(before_.data(), CellCount));
        // This pass's grid is the next one's "before"; the old one goes back for reuse.
        std::swap(before_, pass.Grid);
    }
    if (soundtrack_) {
        // The rows of the hits the frame shows: the pass's alone, or the grid's so far.
        sound_.clear();
        // Cleared first because sound_ is reused from frame to frame; its size is the count handed
        // to AddFrame.
        soundtrack_->AddFrame(RowHitsOfGrid(frame.HitGrid.data()), sound_);
    }
    if (!byVertex_) {
        PaintGrid(frame, scheme_, *sink_);
    } else if (mode_ == MovieMode::Growing) {
        PaintVertexScheme(frame, *pass.Credits, palette_, scheme_, *sink_);
    } else {
        // The pass's hits alone, with exactly their credits: the colour sums after the pass minus
        // those before, which are exact as sums add up.
        AddPassSums(*pass.Credits);
        PaintVertexScheme(frame, passSums_, scheme_, *sink_);
    }
}

// Goes through the cells a stretch of PictureSize at a time, so the stack buffer `after` holds
// only one stretch. For each stretch it totals the colour sums from the credits after the pass,
// stores after minus before in passSums_, and keeps the after sums as the next pass's before.
void SweepMovie::AddPassSums(const VertexCredits& credits)
{
    constexpr std::int32_t Stretch = PictureSize;
    ColorSum after[Stretch];
    for (std::int32_t first = 0; first < CellCount; first += Stretch) {
        std::fill(std::begin(after), std::end(after), ColorSum{});
        AddColorSums(credits, palette_, first, Stretch, after);
        for (std::int32_t i = 0; i < Stretch; ++i) {
            const std::size_t cell = static_cast<std::size_t>(first + i);
            const ColorSum& before = sumsBefore_[cell];
            passSums_[cell] = {after[i].R - before.R, after[i].G - before.G, after[i].B - before.B,
                               after[i].Credited - before.Credited};
            sumsBefore_[cell] = after[i];
        }
    }
}

namespace {

// Hands each pass's grid to the recorder; reports go on to the caller's listener.
class RecordingListener final : public SweepListener {
public:
    // `credits` is the object the sweep keeps crediting, so each AddPass copies it as it stands
    // when the pass finishes.
    RecordingListener(SweepMovie& movie, SweepListener& progress, const VertexCredits& credits)
        : movie_(movie), progress_(progress), credits_(credits)
    {}
    void SweepProgress(std::int32_t percent) override { progress_.SweepProgress(percent); }
    void SweepFinished(double maxHits, std::int64_t iterationCount) override
    {
        progress_.SweepFinished(maxHits, iterationCount);
    }
    // Asks the sweep to call PassFinished after every pass, which gives one frame each.
    bool WantsEachPass() const override { return true; }
    void PassFinished(const TChaosModel& model) override { movie_.AddPass(model, credits_); }

private:
    SweepMovie& movie_;
    SweepListener& progress_;
    const VertexCredits& credits_;
};

}  // namespace

void RecordSweep(TChaosModel& model, std::uint64_t& randomState, SweepMovie& movie, SweepListener& progress,
                 VertexCredits& credits)
{
    RecordingListener recording(movie, progress, credits);
    // The same `credits` goes to the sweep and to the listener, so each frame sees the credits of
    // exactly the passes run so far.
    RunChaosGame(model, randomState, recording, DefaultSweepThreads(), credits);
}
