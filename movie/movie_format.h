#pragma once
// What a sweep movie can be: the containers and codecs chosen by the file's extension, and the
// frame rates allowed. Checked before any work, so that a bad request costs nothing.

#include <optional>
#include <string>

enum class MovieFormat {
    Mp4,   // .mp4: H.264, yuv420p, plays everywhere
    Webm,  // .webm: VP9
    Mkv,   // .mkv: FFV1, lossless RGB, every frame exact
    Gif,   // .gif: a palette per frame, exact where a frame has at most 256 colours
};

inline constexpr int MovieMinFps = 1;
inline constexpr int MovieMaxFps = 60;
inline constexpr int MovieDefaultFps = 30;

// The format `path`'s extension names (case-insensitive), or nullopt for any other.
std::optional<MovieFormat> MovieFormatOf(const std::string& path);

// Empty when a movie can be written to `path` at `fps` (with a soundtrack if asked), else one
// sentence saying why not.
std::string MovieRequestProblem(const std::string& path, int fps, bool soundtrack = false);

// Why a movie of `format` cannot hold a soundtrack, or empty when it can.
std::string MovieSoundtrackProblem(MovieFormat format);

// The extensions, as a file dialog's filter or a message lists them: ".mp4, .webm, .mkv, .gif".
std::string MovieExtensionList();
