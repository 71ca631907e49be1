#pragma once
// The renderer's --movie: one run of the sweep on the command's exploration, recorded frame by frame.

#include <string>

#include "explorer.h"
#include "output_files.h"
#include "render_options.h"
#include "sweep.h"

// Runs "Run"'s sweep on `core` and records it into the staged --movie output, the state the run
// starts from as the movie's comment. False, with `error`, when the movie cannot be written; the
// output is then left uncommitted.
bool RecordMovieRun(const RenderOptions& options, RequestedOutputs& outputs, Explorer& core, SweepListener& progress,
                    std::string& error);
