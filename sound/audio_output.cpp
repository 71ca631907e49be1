#include "audio_output.h"

#include <thread>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>

#include "portaudio_device.h"

namespace {

// Rates to ask for at the first attempt, in order. The synthesizer is built for the rate the
// stream gets, so any of them works; 44.1 kHz first because it is what the SoundFonts were
// sampled at.
constexpr std::array<std::int32_t, 2> FirstRates = {44100, 48000};

// The pace watch compares the frames rendered with the time passed over stretches of this length:
// a device clock a little faster than ours must not add up to UnpacedLead over hours.
constexpr std::int64_t PaceStretchNs = 10'000'000'000;

constexpr std::int64_t Ns(std::chrono::nanoseconds duration)
{
    return duration.count();
}

}  // namespace

AudioOutput& AudioOutput::Instance()
{
    static AudioOutput* output = [] {
        auto* created = new AudioOutput(PortAudioDefaultOutput(), [] { return std::chrono::steady_clock::now(); });
        std::atexit(AbortAtExit);
        return created;
    }();
    return *output;
}

// The user-interface thread writes frequency and length, then raises the request number; the
// audio thread answers with the same number in Done once played. A request given up on is named
// in Abandoned and is not played, or not played further.
struct AudioOutput::Tone {
    std::atomic<std::int32_t> Frequency{0};
    std::atomic<std::int64_t> Frames{0};
    std::atomic<std::uint64_t> Request{0};
    std::atomic<std::uint64_t> Done{0};
    std::atomic<std::uint64_t> Abandoned{0};

    // Audio thread only: the request being played and how far it has got.
    std::uint64_t Serving = 0;
    std::int32_t ServingFrequency = 0;
    std::int64_t ServingFrames = 0;
    std::int64_t Position = 0;
};

AudioOutput::AudioOutput(std::unique_ptr<AudioDevice> device, Clock clock)
    : device_(std::move(device)), clock_(std::move(clock)), tone_(std::make_unique<Tone>())
{}

AudioOutput::~AudioOutput()
{
    {
        std::lock_guard lock(openerMutex_);
        if (opener_.joinable())
            opener_.join();
    }
    std::lock_guard lock(openMutex_);
    served_.store(0);
    stream_.reset();
}

std::int64_t AudioOutput::NowNs() const
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(clock_().time_since_epoch()).count();
}

bool AudioOutput::Open()
{
    std::lock_guard lock(openMutex_);
    return OpenLocked();
}

bool AudioOutput::OpenLocked()
{
    if (IsRunning())
        return true;
    const std::int64_t now = NowNs();
    const std::int64_t last = lastAttemptNs_.load(std::memory_order_relaxed);
    const bool firstAttempt = last == NeverNs;
    if (!firstAttempt && now - last < Ns(RetryInterval))
        return false;
    lastAttemptNs_.store(now, std::memory_order_relaxed);

    // The stream that stopped being served goes first: a device has one stream at a time, and
    // after this no call from it can come any more.
    stream_.reset();
    const std::int32_t sameRate[] = {SampleRate()};
    const std::span<const std::int32_t> rates = firstAttempt ? std::span<const std::int32_t>(FirstRates) : sameRate;
    const std::uint64_t number = streamNumber_.fetch_add(1) + 1;
    // The watch starts now, so that a stream that never calls back is found out like one that stops.
    periodNs_.store(0, std::memory_order_relaxed);
    lastCallbackNs_.store(now, std::memory_order_release);
    std::unique_ptr<AudioStream> stream = device_->Open(*this, rates);
    if (stream == nullptr)
        return false;
    sampleRate_.store(stream->SampleRate(), std::memory_order_release);
    stream_ = std::move(stream);
    served_.store(number);
    // The stream may have given up before it was counted as served (an output that takes its
    // buffers unpaced does so at once). Either this sees it, or its GiveUp comes after the store.
    if (givenUp_.load() == number)
        GiveUp(number);
    return IsRunning();
}

void AudioOutput::OpenInBackground()
{
    if (IsRunning() || exiting_.load(std::memory_order_relaxed))
        return;
    const std::int64_t last = lastAttemptNs_.load(std::memory_order_relaxed);
    if (last != NeverNs && NowNs() - last < Ns(RetryInterval))
        return;
    if (opening_.exchange(true))
        return;
    std::lock_guard lock(openerMutex_);
    if (opener_.joinable())
        opener_.join();  // it has finished: it cleared opening_ last
    if (exiting_.load()) {
        opening_.store(false);
        return;
    }
    opener_ = std::thread([this] {
        Open();
        opening_.store(false);
    });
}

void AudioOutput::AbortAtExit()
{
    // The program never closes its output, but the audio thread must stop before the libraries
    // it calls into are torn down. If the stream is being opened right now, leave it alone; so
    // too one that is no longer served: no callback comes from it, and a library may wait long
    // for a server that has gone.
    AudioOutput& output = Instance();
    {
        // No attempt starts any more, and one under way gets a moment to finish: the libraries
        // it is in may be torn down next.
        output.exiting_.store(true);
        std::lock_guard openerLock(output.openerMutex_);
        for (int waited = 0; waited < 1000 && output.opening_.load(); ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!output.opening_.load() && output.opener_.joinable())
            output.opener_.join();
    }
    std::unique_lock lock(output.openMutex_, std::try_to_lock);
    if (lock.owns_lock() && output.stream_ != nullptr && output.IsRunning()) {
        output.served_.store(0);
        output.stream_.reset();
    }
}

bool AudioOutput::IsRunning()
{
    std::uint64_t number = served_.load(std::memory_order_acquire);
    if (number == 0)
        return false;
    const std::int64_t silentFor = NowNs() - lastCallbackNs_.load(std::memory_order_acquire);
    const std::int64_t limit = std::max(Ns(StallTime), StalledPeriods * periodNs_.load(std::memory_order_relaxed));
    if (silentFor <= limit)
        return true;
    // The audio server has gone away, or the library has stopped calling without saying so.
    served_.compare_exchange_strong(number, 0);
    return false;
}

void AudioOutput::GiveUp(std::uint64_t stream)
{
    givenUp_.store(stream);
    served_.compare_exchange_strong(stream, 0);
}

void AudioOutput::Attach(AudioSource* source)
{
    source_.store(source);
}

void AudioOutput::Detach(AudioSource* source)
{
    AudioSource* expected = source;
    source_.compare_exchange_strong(expected, nullptr);
    // Sequentially consistent with Fill: once source_ is null here, a callback that still saw the
    // old source has raised rendering_ before reading it, so this wait covers it.
    while (rendering_.load())
        std::this_thread::yield();
}

void AudioOutput::Starting(std::int32_t sampleRate)
{
    startingRate_.store(sampleRate, std::memory_order_release);
}

void AudioOutput::Finished()
{
    GiveUp(streamNumber_.load());
}

bool AudioOutput::Fill(float* stereo, std::int32_t frames)
{
    const std::int64_t now = NowNs();
    const std::int32_t rate = startingRate_.load(std::memory_order_acquire);
    const std::uint64_t stream = streamNumber_.load(std::memory_order_acquire);
    const bool newStream = stream != fillingStream_;
    if (newStream) {
        fillingStream_ = stream;
        paceStartNs_ = now;
        paceFrames_ = 0;
    }
    lastCallbackNs_.store(now, std::memory_order_release);
    periodNs_.store(std::int64_t(frames) * 1'000'000'000 / rate, std::memory_order_relaxed);

    // A device plays its buffers in real time, at most its buffer's length ahead of the clock.
    // One that runs far ahead plays nothing and would keep this thread busy for good.
    if (now - paceStartNs_ > PaceStretchNs) {
        paceStartNs_ = now;
        paceFrames_ = 0;
    }
    paceFrames_ += frames;
    const std::int64_t leadNs = paceFrames_ * 1'000'000'000 / rate - (now - paceStartNs_);
    if (leadNs > Ns(UnpacedLead)) {
        std::fill(stereo, stereo + 2 * std::int64_t(frames), 0.0f);
        GiveUp(stream);
        return false;
    }

    rendering_.store(true);
    if (AudioSource* source = source_.load()) {
        if (newStream)
            source->Resume();
        source->Render(stereo, frames);
    } else {
        std::fill(stereo, stereo + 2 * std::int64_t(frames), 0.0f);
    }
    rendering_.store(false);

    const std::uint64_t request = tone_->Request.load(std::memory_order_acquire);
    if (request != tone_->Serving) {
        tone_->Serving = request;
        tone_->ServingFrequency = tone_->Frequency.load(std::memory_order_relaxed);
        tone_->ServingFrames = tone_->Frames.load(std::memory_order_relaxed);
        tone_->Position = 0;
    }
    if (tone_->Done.load(std::memory_order_relaxed) == tone_->Serving ||
        tone_->Serving <= tone_->Abandoned.load(std::memory_order_relaxed))
        return true;
    for (std::int32_t i = 0; i < frames && tone_->Position < tone_->ServingFrames; ++i, ++tone_->Position) {
        const float sample = ToneSample(tone_->Position, tone_->ServingFrequency, rate);
        stereo[2 * i] += sample;
        stereo[2 * i + 1] += sample;
    }
    if (tone_->Position >= tone_->ServingFrames)
        tone_->Done.store(tone_->Serving, std::memory_order_release);
    return true;
}

bool AudioOutput::PlayTone(std::int32_t frequencyHz, std::int32_t durationMs)
{
    if (!IsRunning())
        return false;
    tone_->Frequency.store(frequencyHz, std::memory_order_relaxed);
    tone_->Frames.store(ToneFrameCount(durationMs, SampleRate()), std::memory_order_relaxed);
    const std::uint64_t request = tone_->Request.fetch_add(1, std::memory_order_release) + 1;
    // The watch over the stream ends the wait when the stream stops being served; the time-out is
    // for a stream that is served but does not get on with the tone.
    const std::int64_t deadline =
        NowNs() + Ns(std::chrono::milliseconds(std::max(durationMs, 0))) + Ns(std::chrono::seconds(1));
    while (tone_->Done.load(std::memory_order_acquire) != request) {
        if (!IsRunning() || NowNs() > deadline) {
            tone_->Abandoned.store(request, std::memory_order_relaxed);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void Beep(AudioOutput& output, std::int32_t frequencyHz, std::int32_t durationMs)
{
    if (durationMs <= 0)
        return;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(durationMs);
    // Normally the output was opened at start-up (by the synthesizer, or for an external MIDI
    // port by the entry). Should it still be opening, or have stopped being served, this tone is
    // waited out in silence and the output is tried again for the next one.
    output.OpenInBackground();
    if (frequencyHz > 0)
        output.PlayTone(frequencyHz, durationMs);
    // A device that takes its buffers faster than it plays them (ALSA's null device does) must
    // not shorten the wait: the caller goes on when the tone's time is over.
    std::this_thread::sleep_until(end);
}
