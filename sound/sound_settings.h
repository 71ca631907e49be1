#pragma once
// The sound settings of an exploration: what a playback and the probe read at every use, and what
// travels with a saved exploration. The defaults are the sound sliders' start-up positions.

#include <cstdint>

#include "pitch_mapping.h"
#include "repeated_notes.h"
#include "slider_scales.h"

struct SoundSettings {
    std::int32_t Instrument = InstrumentSlider.Initial;  // program number, 0..127
    std::int32_t ScanDelay = MidiDelaySlider.Initial;    // milliseconds per column of a playback
    bool Sustain = false;
    bool Probe = false;
    PitchMapping Pitch;                                 // the notes the counts sound on
    RepeatedNotes Repeats = RepeatedNotes::AsDesigned;  // a played row's repeated notes

    bool operator==(const SoundSettings&) const = default;
};
