#pragma once
// A poster's picture as PNG, written row by row: what chaosgame-render --poster --png and the
// window's File > Render Poster write.

#include <cstdint>
#include <functional>
#include <string>

#include "exploration.h"
#include "poster_grid.h"

// The (500 K) x (500 K) picture in the state's scheme and colour multiplier, 8 or 16 bits per
// channel (`bits`, 16 for the schemes PosterPainter paints so), into the file `path` (a staged
// output), with the state's exploration and the poster's K and Q in text chunks. False, with
// `error`, also when `stopRequested` (asked before each row) says so.
bool WritePosterPng(const std::string& path, const PosterGrid& poster, const Exploration& state, std::int32_t bits,
                    std::string& error, const std::function<bool()>& stopRequested = {});
