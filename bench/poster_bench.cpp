// poster_bench: chaosgame-render over the whole slider range of the triangle (1,991 passes), as a
// whole process each time, so that the figures include everything a user waits for: the picture's
// grid alone, then posters at K = 8 (the production sweep counting every hit a second time, on a
// 4000 x 4000 grid) written as counts and as PNG, and at K = 16 (the plain sweep) as PNG.
//
//   poster_bench [CASE ...]    CASE: plain poster8-grid poster8-png poster16-png

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Case {
    const char* Name;
    std::vector<std::string> Arguments;
};

const std::vector<std::string> FullRange = {"--vertex", "0,0",  "--vertex", "499,0", "--vertex", "250,499",
                                            "--from",   "0.01", "--to",     "2.00",  "--step",   "0.001"};

std::vector<std::string> With(std::vector<std::string> more)
{
    std::vector<std::string> all = FullRange;
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

// Wall seconds, processor seconds (user and system) and peak resident MiB of one run, or false.
bool Measure(const std::vector<std::string>& arguments, double& wall, double& cpu, double& peak)
{
    std::vector<char*> argv = {const_cast<char*>(CHAOSGAME_RENDER_PATH)};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
          double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    peak = double(usage.ru_maxrss) / 1024.0;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("poster-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string out = (folder / "out").string();
    const Case cases[] = {
        {"plain", With({"--grid", out + ".grid"})},
        {"poster8-grid", With({"--poster", "8", "--grid", out + ".grid"})},
        {"poster8-png", With({"--poster", "8", "--scheme", "Log Blue to Red", "--png", out + ".png"})},
        {"poster16-png", With({"--poster", "16", "--scheme", "Log Blue to Red", "--png", out + ".png"})},
    };
    std::printf("| case | wall s | processor s | peak MiB |\n|---|---|---|---|\n");
    int failures = 0;
    for (const Case& c : cases) {
        bool wanted = argc == 1;
        for (int i = 1; i < argc; ++i)
            wanted = wanted || std::strcmp(argv[i], c.Name) == 0;
        if (!wanted)
            continue;
        double wall = 0, cpu = 0, peak = 0;
        if (!Measure(c.Arguments, wall, cpu, peak)) {
            std::printf("| %s | failed | | |\n", c.Name);
            ++failures;
            continue;
        }
        std::printf("| %s | %.1f | %.1f | %.0f |\n", c.Name, wall, cpu, peak);
        std::fflush(stdout);
    }
    std::filesystem::remove_all(folder);
    return failures == 0 ? 0 : 1;
}
