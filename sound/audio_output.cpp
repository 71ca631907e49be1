#include "audio_output.h"

#include <thread>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>

#include "portaudio_device.h"
#include "tone.h"

namespace {

// Rates to ask for at the first attempt, in order. The synthesizer is built for the rate the
// stream gets, so any of them works; 44.1 kHz first because it is what the SoundFonts were
// sampled at.
constexpr std::array<std::int32_t, 2> FirstRates = {44100, 48000};

constexpr std::int64_t Ns(std::chrono::nanoseconds duration)
{
    return duration.count();
}

std::int64_t Ns(std::chrono::steady_clock::time_point time)
{
    return Ns(time.time_since_epoch());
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

AudioOutput::AudioOutput(std::unique_ptr<AudioDevice> device, Clock clock)
    : device_(std::move(device)), clock_(std::move(clock))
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
    return Ns(clock_());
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
    const auto now = clock_();
    const std::int64_t last = lastAttemptNs_.load(std::memory_order_relaxed);
    const bool firstAttempt = last == NeverNs;
    if (!firstAttempt && Ns(now) - last < Ns(RetryInterval))
        return false;
    lastAttemptNs_.store(Ns(now), std::memory_order_relaxed);

    // The stream that stopped being served goes first: a device has one stream at a time, and
    // after this no call from it can come any more.
    stream_.reset();
    const std::int32_t sameRate[] = {SampleRate()};
    const std::span<const std::int32_t> rates = firstAttempt ? std::span<const std::int32_t>(FirstRates) : sameRate;
    const std::uint64_t number = streamNumber_.fetch_add(1) + 1;
    watch_.Expect(now);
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
    if (!watch_.HasStalled(clock_()))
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
    source_.Attach(source);
}

void AudioOutput::Detach(AudioSource* source)
{
    source_.Detach(source);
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
    const auto now = clock_();
    const std::int32_t rate = startingRate_.load(std::memory_order_acquire);
    const std::uint64_t stream = streamNumber_.load(std::memory_order_acquire);
    const bool newStream = stream != fillingStream_;
    if (newStream) {
        fillingStream_ = stream;
        watch_.RestartPace(now);
    }
    if (!watch_.Callback(now, frames, rate)) {
        std::fill(stereo, stereo + 2 * std::int64_t(frames), 0.0f);
        GiveUp(stream);
        return false;
    }
    source_.Render(stereo, frames, newStream);
    tone_.MixInto(stereo, frames, rate);
    return true;
}

bool AudioOutput::PlayTone(std::int32_t frequencyHz, std::int32_t durationMs)
{
    if (!IsRunning())
        return false;
    const std::uint64_t request = tone_.Request(frequencyHz, ToneFrameCount(durationMs, SampleRate()));
    // The watch over the stream ends the wait when the stream stops being served; the time-out is
    // for a stream that is served but does not get on with the tone.
    const std::int64_t deadline =
        NowNs() + Ns(std::chrono::milliseconds(std::max(durationMs, 0))) + Ns(std::chrono::seconds(1));
    while (!tone_.IsPlayed(request)) {
        if (!IsRunning() || NowNs() > deadline) {
            tone_.Abandon(request);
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
