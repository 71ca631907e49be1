#pragma once
// The small dialog before a sweep movie: the file, the mode, the frame rate and whether it has sound.

#include <optional>

#include <QString>

#include "movie_export_run.h"

class QWidget;

// Nothing when the user cancels.
std::optional<MovieRequest> AskForMovieRequest(QWidget* parent, const QString& folder);
