#pragma once
// The process's one audio stream, on the system's default output. The built-in synthesizer
// renders into it and the end tone is mixed on top. It is opened off the user-interface thread.
//
// A stream can stop being served while the program runs (its audio server killed), and some
// outputs take buffers as fast as they are made without playing them (ALSA's null device). Both
// count as no output at all: a tone is then a silent wait, and the stream is not kept busy. The
// next sound tries the output again, at most once a second, so a restarted server is used again.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

#include "audio_source.h"
#include "audio_stream.h"
#include "source_slot.h"
#include "stream_watch.h"
#include "tone_mixer.h"

// The rate the output asks for, and the synthesizer's until a stream has run at another.
inline constexpr std::int32_t OutputSampleRate = 44100;

class AudioOutput final : public AudioStreamClient {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // The watch over the stream (stream_watch.h): a stream served this long without a callback,
    // or StalledPeriods of a longer period, has stopped being served; one whose buffers run
    // UnpacedLead ahead of the clock is not being played in real time.
    static constexpr std::chrono::milliseconds StallTime = StreamWatch::StallTime;
    static constexpr std::int64_t StalledPeriods = StreamWatch::StalledPeriods;
    static constexpr std::chrono::seconds UnpacedLead = StreamWatch::UnpacedLead;
    // How often an output that is not there is tried again.
    static constexpr std::chrono::seconds RetryInterval{1};

    // PortAudio's default output and the steady clock. Never destroyed: the audio thread may still
    // call into it while the process exits.
    static AudioOutput& Instance();

    // Plays through `device`, telling time by `clock` (the watch over the stream and the tone's
    // time-out use it).
    AudioOutput(std::unique_ptr<AudioDevice> device, Clock clock);
    ~AudioOutput() override;
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Opens the output and starts the stream unless one is served or the last attempt was less
    // than RetryInterval ago. Blocks while the device is probed (that can take a while): not for
    // the user-interface thread. True when a stream is served.
    bool Open();
    // Open() on a background thread, when it would try anything. Returns at once; cheap enough to
    // call for every note.
    void OpenInBackground();
    // True while a stream runs and is being served. Marks a stream that has stopped being served.
    bool IsRunning();
    // The stream's rate: that of the first stream once one has run, OutputSampleRate until then.
    // Later streams are only opened at this rate, since the source was built for it.
    std::int32_t SampleRate() const { return sampleRate_.load(std::memory_order_acquire); }

    // The one source rendered under the tone (the synthesizer). Attach replaces any other.
    void Attach(AudioSource* source);
    // Returns when the audio thread no longer uses `source`.
    void Detach(AudioSource* source);

    // Mixes a sine tone in and returns when the audio thread has played its last frame: true.
    // False at once when no stream is served, and false as soon as the stream stops being served
    // before the tone is over; the tone is then never played. User-interface thread only.
    bool PlayTone(std::int32_t frequencyHz, std::int32_t durationMs);

    // The stream's side. Fill renders one buffer, the source and then the tone, on the audio
    // thread; it returns false, and the stream counts as no output, once the stream has run
    // UnpacedLead ahead of the clock.
    void Starting(std::int32_t sampleRate) override;
    bool Fill(float* stereo, std::int32_t frames) override;
    void Finished() override;

private:
    static void AbortAtExit();
    std::int64_t NowNs() const;
    bool OpenLocked();
    // The stream numbered `stream` is no longer served.
    void GiveUp(std::uint64_t stream);

    const std::unique_ptr<AudioDevice> device_;
    const Clock clock_;

    std::mutex openMutex_;
    std::unique_ptr<AudioStream> stream_;  // guarded by openMutex_
    // When the last attempt to open started, in clock nanoseconds (NeverNs before the first);
    // written under openMutex_.
    static constexpr std::int64_t NeverNs = std::numeric_limits<std::int64_t>::min();
    std::atomic<std::int64_t> lastAttemptNs_{NeverNs};
    std::atomic<bool> opening_{false};  // an attempt runs on opener_
    std::atomic<bool> exiting_{false};  // the process is ending: no more attempts
    std::mutex openerMutex_;
    std::thread opener_;  // guarded by openerMutex_

    std::atomic<std::int32_t> sampleRate_{OutputSampleRate};
    std::atomic<std::int32_t> startingRate_{OutputSampleRate};  // the rate of the stream that calls Fill
    // Every stream gets the next number, 1 and up. served_ holds the number of the stream that
    // is believed to be served, 0 when none is; givenUp_ the last one that stopped on its own.
    std::atomic<std::uint64_t> streamNumber_{0};
    std::atomic<std::uint64_t> served_{0};
    std::atomic<std::uint64_t> givenUp_{0};
    std::uint64_t fillingStream_ = 0;  // audio thread only: the stream Fill last served

    StreamWatch watch_;
    SourceSlot source_;
    ToneMixer tone_;
};

// Sounds a sine tone through `output` and returns when it has ended; without an audio device it
// waits the same time in silence.
void Beep(AudioOutput& output, std::int32_t frequencyHz, std::int32_t durationMs);
