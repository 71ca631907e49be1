#pragma once
// The process's one audio stream, on the system's default output through PortAudio. The built-in
// synthesizer renders into it and the end tone is mixed on top. It is opened once, off the
// user-interface thread, and never closed before the process ends.

#include <atomic>
#include <cstdint>
#include <mutex>

#include "tone.h"

typedef void PaStream;

class AudioSource {
public:
    virtual ~AudioSource() = default;
    // Fills `frames` frames of interleaved stereo. Runs on the audio thread: must not block.
    virtual void Render(float* stereo, std::int32_t frames) = 0;
};

class AudioOutput {
public:
    static AudioOutput& Instance();

    // Opens the default output unless that has been tried before, and starts the stream. Blocks
    // while the device is probed (that can take a while): not for the user-interface thread.
    // True when the stream runs.
    bool Open();
    // Open() on a background thread, unless it has been started before. Returns at once.
    void OpenInBackground();
    bool IsRunning() const { return running_.load(std::memory_order_acquire); }
    // The stream's rate; ToneSampleRate until a stream runs.
    std::int32_t SampleRate() const { return sampleRate_.load(std::memory_order_acquire); }

    // The one source rendered under the tone (the synthesizer). Attach replaces any other.
    void Attach(AudioSource* source);
    // Returns when the audio thread no longer uses `source`.
    void Detach(AudioSource* source);

    // Mixes a sine tone in and returns when the audio thread has played its last frame. False, at
    // once, when no stream runs.
    bool PlayTone(std::int32_t frequencyHz, std::int32_t durationMs);

    // One buffer of the stream: the source, then the tone. Audio thread only.
    void Fill(float* stereo, std::int32_t frames);

private:
    AudioOutput() = default;
    static void AbortAtExit();

    std::mutex openMutex_;
    bool openTried_ = false;              // guarded by openMutex_
    PaStream* stream_ = nullptr;          // guarded by openMutex_
    std::atomic<bool> backgroundStarted_{false};
    std::atomic<bool> running_{false};
    std::atomic<std::int32_t> sampleRate_{ToneSampleRate};

    std::atomic<AudioSource*> source_{nullptr};
    std::atomic<bool> rendering_{false};  // the callback is inside source_->Render

    // The tone hand-over. The user-interface thread writes frequency and length, then raises the
    // request number; the audio thread answers with the same number in toneDone_ once played.
    std::atomic<std::int32_t> toneFrequency_{0};
    std::atomic<std::int64_t> toneFrames_{0};
    std::atomic<std::uint64_t> toneRequest_{0};
    std::atomic<std::uint64_t> toneDone_{0};
    // Audio thread only.
    std::uint64_t toneServing_ = 0;
    std::int32_t toneServingFrequency_ = 0;
    std::int64_t toneServingFrames_ = 0;
    std::int64_t tonePosition_ = 0;
};
