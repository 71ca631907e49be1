#pragma once
// Runs a program with arguments and collects its exit status and output, for command-line tests.

#include <sys/types.h>

#include <string>
#include <vector>

struct ProcessResult {
    int Status = -1;  // exit status, or -1 when it did not exit normally
    int Signal = 0;   // the signal that ended it, if one did
    std::string Out;
    std::string Err;  // on a terminal: as the terminal received it, "\r\n" for each line end
};

// What the program starts with besides its arguments; by default the test's own surroundings.
struct ProcessSetup {
    std::vector<std::string> Environment;  // NAME=value, in place of the test's own value
    std::string WorkingFolder;
    bool ErrorsOnTerminal = false;  // standard error is a terminal, as for someone watching
    int Umask = -1;
    long AddressSpaceLimit = -1;  // bytes, as ulimit -v sets it
    long FileSizeLimit = -1;      // bytes; writing past it raises SIGXFSZ, as under ulimit -f
};

// A program started and not yet waited for.
class StartedProcess {
public:
    StartedProcess(const std::string& program, const std::vector<std::string>& arguments, const ProcessSetup& setup);
    ~StartedProcess();
    StartedProcess(const StartedProcess&) = delete;
    StartedProcess& operator=(const StartedProcess&) = delete;

    pid_t Pid() const { return pid_; }
    // Collects its output until it ends, and how it ended.
    ProcessResult Finish();

private:
    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
};

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const ProcessSetup& setup = {});
