/*
 * Runs MovieEncoder on a thread of its own behind a bounded queue, and stages the output so that a
 * movie appears whole or not at all. AddFrame copies each picture into a recycled buffer, waiting
 * while QueueLength pictures are queued. The encoder thread takes them one at a time under Lock,
 * encodes outside it and hands the buffer back to Spare. Finish sets Ending, joins the thread once
 * the queue has drained, closes the codec and commits the staged file, abandoning it on any
 * failure.
 */
#include "movie_writer.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "atomic_output.h"
#include "chaos_model.h"
#include "movie_encoder.h"
#include "output_target.h"

namespace {

// A picture and, in a movie with a soundtrack, its stretch of sound.
struct Picture {
    std::vector<TColor> Pixels;
    std::vector<float> Sound;
};

}  // namespace

// The queue between the painting side and the encoder thread. Pictures' buffers go round: the
// encoder hands each one back once encoded, so a movie of any length allocates QueueLength + 1.
struct MovieWriter::Encoder {
    std::unique_ptr<AtomicOutput> Output;  // null when the caller staged the file
    std::unique_ptr<MovieEncoder> Codec;
    std::thread Thread;

    std::mutex Lock;
    std::condition_variable Changed;
    std::deque<Picture> Queue;
    // Buffers of pictures already encoded; AddFrame takes one from here before allocating.
    std::vector<Picture> Spare;
    // Set by Stop: the thread returns once the queue is empty, and AddFrame then refuses further
    // pictures.
    bool Ending = false;
    bool Failed = false;
    std::string Error;
    std::atomic<bool> CancelRequested{false};
    // Atomic so that FramesEncoded can read it from any thread without Lock.
    std::atomic<std::int64_t> Encoded{0};
    int Fps = 0;
    std::int32_t SoundRate = 0;  // 0 without a soundtrack

    // Cancels first, so the thread drops whatever is still queued instead of encoding it, then
    // closes the codec and abandons the staged file. After Finish, Codec and Output are already
    // null and the thread already joined, so only the flag and the wake-up remain.
    ~Encoder()
    {
        CancelRequested = true;
        Stop();
        Codec.reset();
        if (Output)
            Output->Abandon();
    }

    bool Stopped() const { return Failed || CancelRequested.load(); }

    void Start()
    {
        Thread = std::thread([this] { Run(); });
    }

    void Stop()
    {
        {
            std::lock_guard<std::mutex> hold(Lock);
            // Set under Lock so that the thread cannot check its wait condition, miss the flag and
            // then sleep for good.
            Ending = true;
        }
        Changed.notify_all();
        // Not joinable when Start never ran (the codec failed to open) or when the thread was
        // already joined by Finish.
        if (Thread.joinable())
            Thread.join();
    }

    // An exception must not leave the thread (that would end the process, the temporary file left
    // behind): it fails the movie like an encoder error.
    void Run()
    {
        std::string error;
        try {
            EncodeQueue();
            return;
        } catch (const std::bad_alloc&) {
            error = "out of memory";
        } catch (const std::exception& e) {
            error = e.what();
        }
        std::lock_guard<std::mutex> hold(Lock);
        Failed = true;
        Error = error;
        Changed.notify_all();
    }

    void EncodeQueue()
    {
        std::unique_lock<std::mutex> hold(Lock);
        for (;;) {
            // With Ending set the loop goes on encoding until the queue is empty; a cancel returns
            // at once, leaving queued pictures unencoded.
            Changed.wait(hold, [this] { return !Queue.empty() || Ending || CancelRequested.load(); });
            if (CancelRequested.load() || Queue.empty())
                return;
            Picture picture = std::move(Queue.front());
            Queue.pop_front();
            // Unlocked while encoding, so that AddFrame can queue the next picture meanwhile.
            hold.unlock();
            std::string error;
            const bool encoded = Codec->Encode(picture.Pixels.data(), error) &&
                                 (picture.Sound.empty() ||
                                  Codec->EncodeSound(picture.Sound.data(), std::int64_t(picture.Sound.size()), error));
            hold.lock();
            // The buffer goes back to Spare even on failure.
            Spare.push_back(std::move(picture));
            // Setting Failed and notifying wakes an AddFrame waiting on a full queue, which then
            // sees Stopped and returns false.
            if (!encoded) {
                Failed = true;
                Error = error;
                Changed.notify_all();
                return;
            }
            ++Encoded;
            Changed.notify_all();
        }
    }
};

MovieWriter::MovieWriter() : encoder_(std::make_unique<Encoder>()) {}

MovieWriter::~MovieWriter() = default;

bool MovieWriter::Open(const std::string& path, int fps, const std::string& comment, std::string& error,
                       bool soundtrack)
{
    if (std::string problem = MovieRequestProblem(path, fps, soundtrack); !problem.empty()) {
        error = problem;
        return false;
    }
    OutputTarget target = CheckOutputTarget(path, Staging::NamedFile);
    if (target.Kind == OutputKind::Refused) {
        error = target.Reason;
        return false;
    }
    auto output = std::make_unique<AtomicOutput>(std::move(target));
    std::string staged;
    if (!output->StageFile(staged, error))
        return false;
    // MovieRequestProblem has already accepted the extension, so MovieFormatOf cannot give nullopt
    // here.
    if (!OpenStaged(staged, *MovieFormatOf(path), fps, comment, error, soundtrack)) {
        output->Abandon();
        return false;
    }
    // Kept only once the codec is open; from here Finish commits it and the destructor abandons
    // it.
    encoder_->Output = std::move(output);
    return true;
}

bool MovieWriter::OpenStaged(const std::string& stagedFile, MovieFormat format, int fps, const std::string& comment,
                             std::string& error, bool soundtrack)
{
    // Codec is set while a movie is open and Ending after Finish, so a second Open fails in either
    // case.
    if (encoder_->Codec || encoder_->Ending) {
        error = "a movie writer writes one movie";
        return false;
    }
    if (fps < MovieMinFps || fps > MovieMaxFps) {
        // Borrows MovieRequestProblem's wording for the rate: ".mkv" passes the extension check,
        // so the frame rate is the problem it reports.
        error = MovieRequestProblem(".mkv", fps);
        return false;
    }
    encoder_->Codec = MovieEncoder::Open(stagedFile, format, fps, comment, error, soundtrack);
    if (!encoder_->Codec)
        return false;
    encoder_->Fps = fps;
    encoder_->SoundRate = soundtrack ? MovieEncoder::SoundtrackRate(format) : 0;
    encoder_->Start();
    return true;
}

bool MovieWriter::AddFrame(const TColor* pixels, const float* sound, std::int64_t soundSamples)
{
    Encoder& e = *encoder_;
    std::unique_lock<std::mutex> hold(e.Lock);
    // Waits while QueueLength (4) pictures are queued; a failure or a cancel wakes it.
    e.Changed.wait(hold, [&e] { return e.Queue.size() < QueueLength || e.Stopped(); });
    // Ending or a null Codec means no movie is open: Finish has run, or Open never succeeded.
    if (e.Stopped() || e.Ending || !e.Codec)
        return false;
    Picture picture;
    if (!e.Spare.empty()) {
        picture = std::move(e.Spare.back());
        e.Spare.pop_back();
    }
    // The copy of CellCount pixels and of the sound runs unlocked, so the encoder thread is not
    // held up meanwhile.
    hold.unlock();
    picture.Pixels.assign(pixels, pixels + CellCount);
    // A null `sound` or a negative count gives an empty stretch, which the encoder thread skips.
    picture.Sound.assign(sound, sound + (sound ? std::max<std::int64_t>(soundSamples, 0) : 0));
    hold.lock();
    e.Queue.push_back(std::move(picture));
    e.Changed.notify_all();
    return true;
}

void MovieWriter::Cancel()
{
    {
        std::lock_guard<std::mutex> hold(encoder_->Lock);
        encoder_->CancelRequested = true;
    }
    encoder_->Changed.notify_all();
}

bool MovieWriter::Cancelled() const
{
    return encoder_->CancelRequested.load();
}

bool MovieWriter::Finish(std::string& error)
{
    Encoder& e = *encoder_;
    if (!e.Codec) {
        error = e.Ending ? "the movie is already finished" : "no movie is open";
        return false;
    }
    // Stop lets the thread encode everything still queued, unless a cancel makes it return first.
    e.Stop();
    bool done = false;
    if (e.CancelRequested.load())
        error = "the export was cancelled";
    else if (e.Failed)
        error = e.Error;
    else
        done = e.Codec->Close(error);
    e.Codec.reset();
    if (e.Output) {
        // Commit runs only when the movie is done, and any failure leaves no file behind.
        done = done && e.Output->Commit(error);
        if (!done)
            e.Output->Abandon();
        e.Output.reset();
    }
    return done;
}

int MovieWriter::Fps() const
{
    return encoder_->Fps;
}

bool MovieWriter::HasSoundtrack() const
{
    return encoder_->SoundRate > 0;
}

std::int32_t MovieWriter::SoundtrackRate() const
{
    return encoder_->SoundRate;
}

std::int64_t MovieWriter::FramesEncoded() const
{
    return encoder_->Encoded.load();
}
