#pragma once
// The colour sums of the schemes by vertex as the renderer's --color-sums writes them.

#include <string>
#include <vector>

#include "vertex_color_sums.h"

// For each cell in order (x-major, as the grid), R, G and B as little-endian 64-bit unsigned
// integers: 24 bytes a cell.
std::string ColorSumsAsBytes(const std::vector<ColorSum>& sums);
