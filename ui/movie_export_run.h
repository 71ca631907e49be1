#pragma once
// File > Export Sweep Movie…'s work: what "Run" would do next, recorded on a copy of the state as
// one frame per pass, with a progress dialog and Cancel. The window's own state does not change.

#include <QString>

#include "exploration.h"
#include "sweep_movie.h"

class QWidget;

struct MovieRequest {
    QString Path;
    MovieMode Mode = MovieMode::Alone;
    int Fps = 30;
    bool Soundtrack = false;  // "With sound": the frames' rows as sound
};

// Records the movie of `current`'s next sweep into request.Path; false with `error` (one sentence)
// when it could not be written, and false with `error` left empty when the user cancelled it; then
// no file is left.
bool ExportSweepMovie(QWidget* parent, const Exploration& current, const MovieRequest& request, QString& error);
