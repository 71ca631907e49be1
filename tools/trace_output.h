#pragma once
// --trace: the next iterations that choose a vertex, one JSON object a line, from a copy of the
// state (sweep_step_walker.h).

#include <cstdint>
#include <cstdio>
#include <string>

#include "chaos_model.h"
#include "sweep_step_walker.h"

// {"iteration": I, "vertex": K, "x": X, "y": Y, "hit": [PX, PY]} and a newline, "hit": null when the
// point left the picture. X and Y are the shortest decimals that read back as the same doubles.
std::string TraceLine(const SweepStep& step);

// The next `steps` of the walk from `model` and `randomState` to `out`. False when the stream
// refused them (a closed pipe, a full disk).
bool PrintTrace(const TChaosModel& model, std::uint64_t randomState, std::int32_t steps, std::FILE* out);
