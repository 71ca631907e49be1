#pragma once
// The tone's hand-over between the user-interface thread, which asks for a tone and waits for it,
// and the audio thread, which mixes it into the buffers as they are filled. Neither side waits for
// the other: the user-interface thread asks and then polls whether its tone has been played.
//
// The user-interface thread writes frequency and length, then raises the request number; the audio
// thread answers with the same number once the last frame is mixed in. A request given up on is
// not mixed in, or not further; a new request replaces one that has not been played.

#include <atomic>
#include <cstdint>

class ToneMixer {
public:
    // User-interface thread, one caller at a time.
    // Asks for a tone of `frames` frames; returns the request's number.
    std::uint64_t Request(std::int32_t frequencyHz, std::int64_t frames);
    // True once the audio thread has mixed in the last frame of `request`.
    bool IsPlayed(std::uint64_t request) const;
    // `request` is no longer waited for: what is left of it is never mixed in.
    void Abandon(std::uint64_t request);

    // Audio thread: adds the requested tone, from where it got to, to both channels of `frames`
    // frames of interleaved stereo at `sampleRate`.
    void MixInto(float* stereo, std::int32_t frames, std::int32_t sampleRate);

private:
    std::atomic<std::int32_t> frequency_{0};
    std::atomic<std::int64_t> frames_{0};
    std::atomic<std::uint64_t> request_{0};
    std::atomic<std::uint64_t> done_{0};
    std::atomic<std::uint64_t> abandoned_{0};

    // Audio thread only: the request being played and how far it has got.
    std::uint64_t serving_ = 0;
    std::int32_t servingFrequency_ = 0;
    std::int64_t servingFrames_ = 0;
    std::int64_t position_ = 0;
};
