#pragma once
// A poster's counts as --grid bytes; its picture is written by poster_png.h.

#include <cstdint>
#include <string_view>

#include "poster_grid.h"

// The counts as --grid writes them: little-endian int32, x-major, straight from the poster's memory.
std::string_view PosterGridAsBytes(const PosterGrid& poster);
