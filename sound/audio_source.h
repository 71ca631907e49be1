#pragma once
// What the audio output renders under the tone: the built-in synthesizer.

#include <cstdint>

class AudioSource {
public:
    virtual ~AudioSource() = default;
    // Fills `frames` frames of interleaved stereo. Runs on the audio thread: must not block.
    virtual void Render(float* stereo, std::int32_t frames) = 0;
    // A new stream starts after a time in which nothing was rendered: what has been waiting for
    // the audio thread was meant for then. Audio thread, before the next Render.
    virtual void Resume() {}
};
