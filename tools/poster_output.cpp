#include "poster_output.h"

#include <bit>
#include <cstdio>
#include <span>
#include <vector>

#include "exploration_file.h"
#include "poster_painter.h"
#include "streamed_png.h"

std::string_view PosterGridAsBytes(const PosterGrid& poster)
{
    // Both processors the program is built for (x86-64 and ARM64) keep int32 little-endian.
    static_assert(std::endian::native == std::endian::little);
    const std::span<const std::int32_t> cells = poster.Cells();
    return {reinterpret_cast<const char*>(cells.data()), cells.size() * sizeof(std::int32_t)};
}

bool WritePosterPng(const std::string& path, const PosterGrid& poster, const Exploration& state, std::int32_t bits,
                    std::string& error)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        error = "the poster's file could not be opened";
        return false;
    }
    const bool sixteen = bits == 16;
    PosterPainter painter(poster, state.Model.ColorScheme, state.Model.ColorMultiplier, sixteen);
    std::vector<std::uint32_t> samples(std::size_t(poster.Side()));
    const auto rowOf = [&](std::int32_t y, std::uint8_t* out) {
        painter.PaintRow(y, samples.data());
        for (const std::uint32_t s : samples) {
            if (sixteen) {
                // The gray level in all three channels, most significant byte first.
                for (int channel = 0; channel < 3; ++channel) {
                    *out++ = std::uint8_t(s >> 8);
                    *out++ = std::uint8_t(s);
                }
            } else {
                *out++ = RedOf(s);
                *out++ = GreenOf(s);
                *out++ = BlueOf(s);
            }
        }
    };
    const std::vector<PngText> texts = {
        {"Poster Factor", std::to_string(poster.Factor()), false},
        {"Poster Quality", std::to_string(state.Quality), false},
        {std::string(ExplorationPngKeyword), WriteExploration(state), true},
    };
    bool written = WriteStreamedPng(out, poster.Side(), poster.Side(), bits, texts, rowOf, error);
    if (std::fclose(out) != 0 && written) {
        error = "the poster could not be written";
        written = false;
    }
    return written;
}
