#pragma once
#include <cstdint>

// Sounds a sine tone through the audio output and returns when it has ended; without an audio
// device it waits the same time in silence.
void Beep(std::int32_t frequencyHz, std::int32_t durationMs);
