#pragma once
// File > Export Row's work: a row's playback written as a Standard MIDI File or, rendered by the
// built-in synthesizer's SoundFont, as a WAV file, chosen by the file's extension. A WAV file
// takes a while; a progress dialog with Cancel shows it. The file is written whole or not at all.

#include <cstdint>

#include <QString>

#include <string>

#include "explorer.h"

class QWidget;

// True when `path` ends in an extension that Export Row writes (.mid, .midi or .wav).
bool IsRowExportFileName(const QString& path);

// Writes row `row` of the exploration, with its sound settings, to `path`, a WAV file with
// `soundFont` (empty: the system's General MIDI SoundFont); false with `error` (a sentence naming
// the file) when it could not be written, and false with `error` left empty when the user
// cancelled it.
bool ExportRow(QWidget* parent, const Explorer& core, std::int32_t row, const std::string& soundFont,
               const QString& path, QString& error);
