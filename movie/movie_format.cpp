/*
 * Maps a file name's extension to a movie format and checks a movie request before any work.
 * MovieRequestProblem checks the extension first, then the frame rate, then whether the format can
 * hold sound, and returns the first problem as one sentence, or an empty string.
 */
#include "movie_format.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <utility>

namespace {

constexpr std::array<std::pair<std::string_view, MovieFormat>, 4> Extensions{{
    {".mp4", MovieFormat::Mp4},
    {".webm", MovieFormat::Webm},
    {".mkv", MovieFormat::Mkv},
    {".gif", MovieFormat::Gif},
}};

}  // namespace

std::optional<MovieFormat> MovieFormatOf(const std::string& path)
{
    // Searching for the last dot or slash together keeps a dot in a directory name from passing as
    // the extension: in "clips.v2/run" the last match is the slash, so the name has none.
    const std::size_t dot = path.find_last_of("./");
    if (dot == std::string::npos || path[dot] != '.')
        return std::nullopt;
    std::string extension = path.substr(dot);
    // Lowercased so that ".MP4" matches ".mp4".
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    for (const auto& [name, format] : Extensions)
        if (extension == name)
            return format;
    return std::nullopt;
}

std::string MovieRequestProblem(const std::string& path, int fps, bool soundtrack)
{
    const std::optional<MovieFormat> format = MovieFormatOf(path);
    if (!format)
        return path + ": a movie's name must end in " + MovieExtensionList();
    if (fps < MovieMinFps || fps > MovieMaxFps)
        return "the frame rate must be " + std::to_string(MovieMinFps) + " to " + std::to_string(MovieMaxFps) +
               " frames per second, not " + std::to_string(fps);
    if (soundtrack)
        return MovieSoundtrackProblem(*format);
    return {};
}

std::string MovieSoundtrackProblem(MovieFormat format)
{
    return format == MovieFormat::Gif ? "a .gif movie holds no sound" : "";
}

std::string MovieExtensionList()
{
    std::string list;
    for (const auto& [name, format] : Extensions)
        list += (list.empty() ? "" : ", ") + std::string(name);
    return list;
}
