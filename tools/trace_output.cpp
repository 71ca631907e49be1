#include "trace_output.h"

#include <charconv>
#include <cmath>

namespace {

// A double as JSON: the shortest text that reads back as the same value. A point far out of
// the picture stays finite, but JSON has no word for what is not, so that would read as null.
void AppendNumber(std::string& line, double value)
{
    if (!std::isfinite(value)) {
        line += "null";
        return;
    }
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    line.append(text, result.ptr);
}

}  // namespace

std::string TraceLine(const SweepStep& step)
{
    std::string line = "{\"iteration\": ";
    line += std::to_string(step.Iteration);
    line += ", \"vertex\": ";
    line += std::to_string(step.Vertex);
    line += ", \"x\": ";
    AppendNumber(line, step.X);
    line += ", \"y\": ";
    AppendNumber(line, step.Y);
    if (step.Hit) {
        line += ", \"hit\": [";
        line += std::to_string(step.HitX);
        line += ", ";
        line += std::to_string(step.HitY);
        line += "]}\n";
    } else {
        line += ", \"hit\": null}\n";
    }
    return line;
}

bool PrintTrace(const TChaosModel& model, std::uint64_t randomState, std::int32_t steps, std::FILE* out)
{
    StepWalker walker(model, randomState);
    std::string chunk;
    for (std::int32_t i = 0; i < steps; ++i) {
        chunk += TraceLine(walker.Next());
        if (chunk.size() >= 1 << 16 || i == steps - 1) {
            if (std::fwrite(chunk.data(), 1, chunk.size(), out) != chunk.size())
                return false;
            chunk.clear();
        }
    }
    return std::fflush(out) == 0;
}
