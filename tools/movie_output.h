#pragma once
// The renderer's --movie: one run of the sweep on the program's state, recorded frame by frame.

#include <string>

#include "exploration.h"
#include "output_files.h"
#include "render_options.h"
#include "sweep.h"

// Runs "Run"'s sweep on ChaosModel and RandomState and records it into the staged --movie output,
// `before` (the state the run starts from) as the movie's comment. False, with `error`, when the
// movie cannot be written; the output is then left uncommitted.
bool RecordMovieRun(const RenderOptions& options, RequestedOutputs& outputs, const Exploration& before,
                    SweepListener& progress, std::string& error);
