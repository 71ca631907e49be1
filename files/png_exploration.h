#pragma once
// The exploration a PNG picture carries, found by walking the PNG's chunks here instead of through
// an image library: every length is checked against the bytes there are before anything is kept,
// a compressed text is unpacked no further than the largest exploration, and a damaged picture is
// refused with one sentence instead of a library's warnings.

#include <optional>
#include <string>
#include <string_view>

// Whether `bytes` start as a PNG file does.
bool LooksLikePng(std::string_view bytes);

struct PngExploration {
    std::optional<std::string> Document;  // the embedded document, as UTF-8
    std::string Problem;                  // when there is none, one sentence saying why
};

// The document embedded under `keyword` (tEXt, zTXt or iTXt) in the PNG `bytes`. Refused: a
// picture whose chunks are cut short or damaged, one without the keyword, one with it twice, and
// one whose text would be larger than ExplorationMaxBytes.
PngExploration ExplorationInPng(std::string_view bytes, std::string_view keyword);
