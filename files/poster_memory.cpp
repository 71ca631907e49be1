/*
 * Works out a poster's memory before it is rendered and words a refusal when it would not fit.
 * ParseMemorySize and DefaultMemoryLimit give the limit; PosterBytesNeeded adds up the counts,
 * their copies, the PNG row and writer buffers, and either the colour sums or the sweep's bins;
 * MemoryRefusal compares need with limit and shows both through MemorySizeText.
 */
#include "poster_memory.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <unistd.h>

#include "color.h"
#include "poster_grid.h"
#include "streamed_png.h"
#include "sweep.h"

std::optional<std::uint64_t> ParseMemorySize(const std::string& text)
{
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, value);
    // from_chars takes no leading spaces or plus sign, and no minus sign for an unsigned value, so
    // " 5" and "-5" fail here, as does 0.
    if (error != std::errc() || rest == text.data() || value == 0)
        return std::nullopt;
    std::string suffix(rest, end);
    for (char& c : suffix)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    // "KIB", "MIB" and the like shrink to their first letter, so "2GiB" is read as "2G".
    if (suffix.size() == 3 && suffix.substr(1) == "IB")
        suffix.resize(1);
    int shift = 0;
    if (suffix == "K")
        shift = 10;
    else if (suffix == "M")
        shift = 20;
    else if (suffix == "G")
        shift = 30;
    else if (suffix == "T")
        shift = 40;
    else if (!suffix.empty())
        return std::nullopt;
    // Refused when the shift would drop high bits: with T (shift 40), anything above 16777215
    // overflows.
    if (value > (UINT64_MAX >> shift))
        return std::nullopt;
    return value << shift;
}

std::uint64_t DefaultMemoryLimit()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return std::uint64_t(1) << 30;
    // For example, 4194304 pages of 4096 bytes is 16 GiB, which gives a limit of 8 GiB.
    return std::uint64_t(pages) * std::uint64_t(pageSize) / 2;
}

std::string MemorySizeText(std::uint64_t bytes)
{
    constexpr std::uint64_t KiB = 1 << 10, MiB = 1 << 20, GiB = 1 << 30;
    char text[48];
    // Only GiB keeps a decimal; the smaller units round to whole numbers, so 1600000 bytes show as
    // "2 MiB".
    if (bytes >= GiB)
        std::snprintf(text, sizeof text, "%.1f GiB", double(bytes) / double(GiB));
    else if (bytes >= MiB)
        std::snprintf(text, sizeof text, "%.0f MiB", double(bytes) / double(MiB));
    else if (bytes >= KiB)
        std::snprintf(text, sizeof text, "%.0f KiB", double(bytes) / double(KiB));
    else
        std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
    return text;
}

std::uint64_t PosterBytesNeeded(std::int32_t factor, std::int32_t pngBits, std::int32_t gridCopies, bool colorSums)
{
    const std::int32_t side = PictureSize * factor;
    // The counts once, plus gridCopies further copies of them.
    std::uint64_t bytes = PosterGridBytes(factor) * std::uint64_t(1 + gridCopies);
    if (pngBits != 0)
        bytes += std::uint64_t(side) * sizeof(TColor) + StreamedPngWorkingBytes(side, pngBits);
    // Colour sums are counted one iteration at a time; the fast sweep bins its hits by tile.
    if (pngBits != 0 && colorSums)
        bytes += PosterColorSumBytes(factor);
    else
        bytes += PosterSweepBytes(factor);
    return bytes;
}

std::string MemoryRefusal(const std::string& what, std::uint64_t needed, std::uint64_t limit,
                          const std::string& limitSource)
{
    if (needed <= limit)
        return {};
    return what + " needs " + MemorySizeText(needed) + " of memory, more than the limit of " + MemorySizeText(limit) +
           " (" + limitSource + ")";
}
