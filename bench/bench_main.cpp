// chaos_bench: first the sweep comparison (exit status 1 if the production sweep's result differs
// from the straightforward one), then every registered Google Benchmark.
//
//   chaos_bench [--sweep-repetitions=N] [--skip-sweep] [Google Benchmark options]

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

int RunSweepComparison(int repetitions);

int main(int argc, char** argv)
{
    int repetitions = 3;
    bool runSweep = true;
    std::vector<char*> rest;
    // The loop starts at 0 so that argv[0] lands in rest, because benchmark::Initialize expects
    // the program name first.
    for (int i = 0; i < argc; ++i) {
        const char* arg = argv[i];
        constexpr const char* repetitionsOption = "--sweep-repetitions=";
        if (std::strncmp(arg, repetitionsOption, std::strlen(repetitionsOption)) == 0) {
            char* end = nullptr;
            long value = std::strtol(arg + std::strlen(repetitionsOption), &end, 10);
            // strtol stops at the first non-digit, so "3x" leaves end on 'x' and is refused; an
            // empty value gives 0 and is refused by the lower bound.
            if (*end != '\0' || value < 1 || value > 100) {
                std::fprintf(stderr, "chaos_bench: --sweep-repetitions needs a whole number from 1 to 100\n");
                return 2;
            }
            repetitions = static_cast<int>(value);
        } else if (std::strcmp(arg, "--skip-sweep") == 0) {
            runSweep = false;
        } else {
            rest.push_back(argv[i]);
        }
    }

    int restCount = static_cast<int>(rest.size());
    // Initialize removes the options it recognises and lowers restCount; anything left after the
    // program name makes the run stop with status 2.
    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data()))
        return 2;

    int status = 0;
    if (runSweep)
        status = RunSweepComparison(repetitions);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return status;
}
