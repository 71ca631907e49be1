// Any bytes given to the exploration reader: it must neither crash nor leak nor hang, every refusal
// must say why, and whatever it accepts must be written and read back unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "exploration.h"
#include "png_exploration.h"

namespace {

[[noreturn]] void Finding(const char* what)
{
    std::fprintf(stderr, "exploration_fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // A picture's chunks are walked first, as opening one does.
    PngExploration embedded;
    if (LooksLikePng(text)) {
        embedded = ExplorationInPng(text, "chaos-game-exploration");
        if (!embedded.Document) {
            if (embedded.Problem.empty())
                Finding("a picture was refused without a reason");
            return 0;
        }
        text = *embedded.Document;
    }
    const ExplorationReadResult read = ReadExploration(text);
    if (!read.Value) {
        if (read.Problem.empty())
            Finding("a document was refused without a reason");
        return 0;
    }
    if (!read.Problem.empty())
        Finding("a document was accepted with a problem");
    const ExplorationReadResult again = ReadExploration(WriteExploration(*read.Value));
    if (!again.Value)
        Finding(("an accepted exploration, written again, was refused: " + again.Problem).c_str());
    if (!(*again.Value == *read.Value))
        Finding("an accepted exploration, written again, read back differently");
    return 0;
}
