#pragma once
// Saved explorations as files: the document itself, or a PNG picture saved by the program with the
// document in one of its text chunks. Both the window and chaosgame-render open them here.

#include <string>
#include <string_view>

#include "exploration.h"

// The file name extension and the MIME type of a saved exploration document.
inline constexpr std::string_view ExplorationFileExtension = ".cge";
inline constexpr std::string_view ExplorationMimeType = "application/x-chaos-game-exploration";

// The keyword of the PNG text chunk that carries the exploration in a saved picture.
inline constexpr std::string_view ExplorationPngKeyword = "chaos-game-exploration";

// Reads and checks the exploration in the file at `path`, a document or a PNG picture saved by the
// program. A file larger than ExplorationMaxBytes is refused before anything is read from it.
// On failure, Problem is one sentence that names the file by `path` as given.
ExplorationReadResult LoadExplorationFile(const std::string& path);
