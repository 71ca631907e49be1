#include "source_slot.h"

#include <algorithm>
#include <thread>

void SourceSlot::Attach(AudioSource* source)
{
    source_.store(source);
}

void SourceSlot::Detach(AudioSource* source)
{
    AudioSource* expected = source;
    source_.compare_exchange_strong(expected, nullptr);
    // Sequentially consistent with Render: once source_ is null here, a callback that still saw the
    // old source has raised rendering_ before reading it, so this wait covers it.
    while (rendering_.load())
        std::this_thread::yield();
}

void SourceSlot::Render(float* stereo, std::int32_t frames, bool streamIsNew)
{
    rendering_.store(true);
    if (AudioSource* source = source_.load()) {
        if (streamIsNew)
            source->Resume();
        source->Render(stereo, frames);
    } else {
        std::fill(stereo, stereo + 2 * std::int64_t(frames), 0.0f);
    }
    rendering_.store(false);
}
