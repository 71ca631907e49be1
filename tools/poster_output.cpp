#include "poster_output.h"

#include <bit>
#include <cstdio>
#include <vector>

#include "exploration_file.h"
#include "poster_painter.h"
#include "streamed_png.h"

std::string_view PosterGridAsBytes(const PosterGrid& poster)
{
    // Both processors the program is built for (x86-64 and ARM64) keep int32 little-endian.
    static_assert(std::endian::native == std::endian::little);
    const std::vector<std::int32_t>& cells = poster.Cells();
    return {reinterpret_cast<const char*>(cells.data()), cells.size() * sizeof(std::int32_t)};
}

bool WritePosterPng(const std::string& path, const PosterGrid& poster, const Exploration& state, std::string& error)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        error = "the poster's file could not be opened";
        return false;
    }
    PosterPainter painter(poster, state.Model.ColorScheme, state.Model.ColorMultiplier);
    std::vector<TColor> colors(std::size_t(poster.Side()));
    const auto rowOf = [&](std::int32_t y, std::uint8_t* samples) {
        painter.PaintRow(y, colors.data());
        for (const TColor c : colors) {
            *samples++ = RedOf(c);
            *samples++ = GreenOf(c);
            *samples++ = BlueOf(c);
        }
    };
    const std::vector<PngText> texts = {
        {"Poster Factor", std::to_string(poster.Factor()), false},
        {"Poster Quality", std::to_string(state.Quality), false},
        {std::string(ExplorationPngKeyword), WriteExploration(state), true},
    };
    bool written = WriteStreamedPng(out, poster.Side(), poster.Side(), 8, texts, rowOf, error);
    if (std::fclose(out) != 0 && written) {
        error = "the poster could not be written";
        written = false;
    }
    return written;
}
