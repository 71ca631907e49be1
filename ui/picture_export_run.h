#pragma once
// File > Export Picture as MIDI… and Export Picture as Sound…: the whole picture heard, written as
// chaosgame-render --picture-midi and --picture-wav write it, by the same code. The sound takes a
// moment; a progress dialog with Cancel shows it. Files are written whole or not at all.

#include <cstdint>

#include <QString>

#include "explorer.h"

class QWidget;

// True when `path` ends in .mid or .midi.
bool IsMidiFileName(const QString& path);

// The picture's `bands` bands played together, a track each, to `path`; false with `error` (a
// sentence naming the file) when it could not be written.
bool ExportPictureMidi(const Explorer& core, std::int32_t bands, const QString& path, QString& error);

// The picture as `seconds` seconds of sound, to the WAV file `path`; false with `error` when it
// could not be written, and false with `error` left empty when the user cancelled it.
bool ExportPictureSound(QWidget* parent, const Explorer& core, std::int32_t seconds, const QString& path,
                        QString& error);
