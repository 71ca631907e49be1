#pragma once
// File > Export Row's work: a row's playback written as a Standard MIDI File or, rendered by the
// built-in synthesizer's SoundFont, as a WAV file, chosen by the file's extension. A WAV file
// takes a while; a progress dialog with Cancel shows it. The file is written whole or not at all.

#include <cstdint>

#include <QString>

#include "chaos_model.h"
#include "pitch_mapping.h"

class QWidget;

struct RowExportSettings {
    std::int32_t Row = 0;
    std::int32_t DelayMs = 130;
    std::int32_t Instrument = 32;
    bool Sustain = false;
    PitchMapping Pitch;
};

// True when `path` ends in an extension that Export Row writes (.mid, .midi or .wav).
bool IsRowExportFileName(const QString& path);

// Writes the row to `path`; false with `error` (a sentence naming the file) when it could not be
// written, and false with `error` left empty when the user cancelled it.
bool ExportRow(QWidget* parent, const TChaosModel& model, const RowExportSettings& settings, const QString& path,
               QString& error);
