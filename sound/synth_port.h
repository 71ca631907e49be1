#pragma once
// Device 0: a General MIDI synthesizer inside the program (FluidSynth with the distribution's
// SoundFont), heard through the audio output.
//
// Messages never wait for the sound. Send() puts them on a lock-free queue that the audio thread
// drains, in order, before it renders each buffer; until the SoundFont is loaded (on a background
// thread, so that the window never waits for it) they simply stay in the queue. Another
// SoundFont is loaded the same way into a synthesizer of its own while this one plays on.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio_output.h"
#include "midi_port.h"
#include "spsc_queue.h"
#include "synth_engine.h"

// Where a General MIDI SoundFont is looked for, in order: FluidSynth's own default, then the usual
// distribution paths.
std::vector<std::string> SoundFontSearchPaths();
// The first of those that exists; empty when there is none.
std::string FindDefaultSoundFont();
// What to tell the user when there is none: every place looked at, and what to install.
std::string NoSoundFontFound();

class SynthPort final : public MidiPort, public AudioSource {
public:
    struct Options {
        AudioOutput* Output = nullptr;  // plays through it; null: whoever holds the port calls Render
        bool LoadInBackground = true;   // false: the constructor returns ready
        std::string SoundFont;          // empty: FindDefaultSoundFont()
        double GainFactor = 1.0;        // on top of SynthGain
    };

    // Told on a background thread how a change of SoundFont ended: the error is one sentence.
    using SoundFontChanged = std::function<void(bool loaded, const std::string& error)>;

    explicit SynthPort(Options options);
    ~SynthPort() override;
    SynthPort(const SynthPort&) = delete;
    SynthPort& operator=(const SynthPort&) = delete;

    // Also tries the audio output again when it has stopped (at most once a second).
    void Send(std::uint32_t packedMessage) override;
    // Applies the queued messages and renders `frames` frames of interleaved stereo at
    // SampleRate(). Silence until the synthesizer is ready. One thread at a time.
    void Render(float* stereo, std::int32_t frames) override;
    // The messages queued up to the next Render come in as what they leave behind, not one after
    // another: every note ends as the last message for it left it, and the notes that were
    // started and stopped in the meantime are not sounded all at once.
    void Resume() override;

    bool IsReady() const { return ready_.load(std::memory_order_acquire); }
    // False when the time runs out first.
    bool WaitUntilReady(std::chrono::milliseconds timeout) const;
    // Meaningful once ready.
    bool HasSoundFont() const { return hasSoundFont_.load(std::memory_order_acquire); }
    // The SoundFont loaded; empty while none is.
    std::string SoundFont() const;

    // Loads `soundFont` into a new synthesizer on a background thread while this one plays on.
    // Once loaded, the rendering thread changes over to it before its next buffer, carrying each
    // channel's program over, and `finished` is told (after that change, or two seconds later
    // when no stream renders). A file that does not load changes nothing. Returns false at once,
    // starting nothing, while the start-up load or an earlier change is still under way.
    bool ChangeSoundFont(const std::string& soundFont, SoundFontChanged finished);
    // The level on top of SynthGain (1: SynthGain itself), from the next buffer on.
    void SetGainFactor(double factor) { gainFactor_.store(factor, std::memory_order_relaxed); }
    std::int32_t SampleRate() const { return sampleRate_; }
    // Messages lost because the queue was full (only possible with no audio thread to drain it).
    std::uint64_t DroppedMessages() const { return dropped_.load(std::memory_order_relaxed); }

private:
    void Load();
    void Build(std::int32_t sampleRate);
    void CatchUp();
    void Apply(std::uint32_t packedMessage);
    void TakeOverChangedEngine();
    // Empty when loaded, otherwise why not.
    std::string LoadChangedSoundFont(const std::string& soundFont);

    const Options options_;
    // Written by the loader before ready_ is raised, used only by the rendering thread afterwards.
    std::unique_ptr<SynthEngine> engine_;
    std::atomic<bool> hasSoundFont_{false};
    mutable std::mutex soundFontMutex_;
    std::string soundFont_;  // guarded by soundFontMutex_
    std::int32_t sampleRate_ = OutputSampleRate;
    bool attached_ = false;
    // The rendering thread's.
    bool catchingUp_ = false;
    std::array<std::uint32_t, 16 * 256> lastNoteMessage_{};  // by channel and key; 0: none
    std::array<std::uint32_t, 16> programChanges_{};         // the last one by channel; 0: none
    double appliedGainFactor_ = 1.0;

    std::atomic<double> gainFactor_{1.0};
    // A change of SoundFont: the loader hands the new synthesizer over in incoming_; the rendering
    // thread takes it when retired_ is empty and leaves the old one there, for the loader to free
    // (freeing a SoundFont's samples is not for the audio thread).
    std::atomic<bool> changing_{false};
    std::atomic<bool> closing_{false};
    std::atomic<SynthEngine*> incoming_{nullptr};
    std::atomic<SynthEngine*> retired_{nullptr};

    std::atomic<bool> ready_{false};
    std::atomic<std::uint64_t> dropped_{0};
    // A scan at the shortest delay sends a few hundred messages a second; the capacity is for a
    // long load behind a busy user, not for steady state.
    SpscQueue<std::uint32_t, 1 << 16> queue_;
    std::thread loader_;
};
