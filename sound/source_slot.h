#pragma once
// The one source that the audio thread renders, attached and detached from other threads. Detach
// returns only once the audio thread no longer uses the source, so that its owner may destroy it.

#include <atomic>
#include <cstdint>

#include "audio_source.h"

class SourceSlot {
public:
    // Any thread. Attach replaces any other source; Detach leaves a source other than `source` in
    // place, and returns when the audio thread no longer uses `source`.
    void Attach(AudioSource* source);
    void Detach(AudioSource* source);

    // Audio thread: renders `frames` frames of interleaved stereo from the source, silence without
    // one. `streamIsNew`: this is the first buffer of a new stream, which the source is told first.
    void Render(float* stereo, std::int32_t frames, bool streamIsNew);

private:
    std::atomic<AudioSource*> source_{nullptr};
    std::atomic<bool> rendering_{false};  // Render is using source_
};
