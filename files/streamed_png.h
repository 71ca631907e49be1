#pragma once
// A PNG written row by row, for pictures too large to hold whole (posters): only one row and
// zlib's state are in memory at a time. Colour type RGB, 8 or 16 bits per sample, no interlace,
// filter "none" on every row, 96 dots per inch.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

struct PngText {
    std::string Keyword;  // 1 to 79 Latin-1 characters
    std::string Text;
    bool Compressed = false;  // zTXt instead of tEXt
};

// The bytes of one row: width x 3 samples, each 1 byte (bits 8) or 2 bytes big-endian (bits 16).
using PngRowSource = std::function<void(std::int32_t y, std::uint8_t* samples)>;

// The bytes a row takes in memory while writing, zlib's state included, for memory planning.
std::uint64_t StreamedPngWorkingBytes(std::int32_t width, std::int32_t bits);

// Writes the PNG to `out`, the text chunks ahead of the image data. False, with `error`, when a
// write fails or zlib refuses, or when `stopRequested` (asked before each row) says so.
bool WriteStreamedPng(std::FILE* out, std::int32_t width, std::int32_t height, std::int32_t bits,
                      const std::vector<PngText>& texts, const PngRowSource& rowOf, std::string& error,
                      const std::function<bool()>& stopRequested = {});
