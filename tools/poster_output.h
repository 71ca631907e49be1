#pragma once
// A poster's outputs: its picture as PNG, written row by row, and its counts as --grid bytes.

#include <cstdint>
#include <string>
#include <string_view>

#include "exploration.h"
#include "poster_grid.h"

// The counts as --grid writes them: little-endian int32, x-major, straight from the poster's memory.
std::string_view PosterGridAsBytes(const PosterGrid& poster);

// The (500 K) x (500 K) picture in the state's scheme and colour multiplier, 8 or 16 bits per
// channel (`bits`, 16 for the schemes PosterPainter paints so), into the file `path` (a staged
// output), with the state's exploration and the poster's K and Q in text chunks. False, with `error`.
bool WritePosterPng(const std::string& path, const PosterGrid& poster, const Exploration& state, std::int32_t bits,
                    std::string& error);
