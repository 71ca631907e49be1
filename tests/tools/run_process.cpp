/*
 * Starts a program with its standard output on a pipe and its standard error on a second pipe or
 * on a new pseudo-terminal. It builds the child's environment from the test's own, with the given
 * variables replaced. The constructor prepares the arguments, forks, and in the child sets
 * signals, limits and working folder before the execve. Finish reads both streams until they close
 * and only then waits for the child. The destructor kills and reaps a child that was never
 * finished, and RunProcess pairs construction with Finish for a single run.
 */
#include "run_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

// The test's own environment, which is read to build the child's.
extern char** environ;

namespace {

// Descriptors of -1, never opened, are skipped, so callers can pass every slot whatever failed.
void CloseAll(std::initializer_list<int> fds)
{
    for (int fd : fds) {
        if (fd >= 0)
            close(fd);
    }
}

std::vector<std::string> Environment(const std::vector<std::string>& changes)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable(*entry);
        bool replaced = false;
        for (const auto& change : changes) {
            // A variable is dropped when its name up to and including '=' matches a change's; so
            // "LANG=C" replaces "LANG=…" but not "LANGUAGE=…".
            replaced = replaced || variable.compare(0, change.find('=') + 1, change, 0, change.find('=') + 1) == 0;
        }
        if (!replaced)
            environment.push_back(variable);
    }
    // The changes go at the end, including ones whose name the test's environment lacks.
    environment.insert(environment.end(), changes.begin(), changes.end());
    return environment;
}

// The terminal side of a new pseudo-terminal, whose other side is returned in `master`.
int OpenTerminal(int& master)
{
    // The controlling side is close-on-exec, so the child holds only the terminal side; grantpt
    // and unlockpt must succeed before that side can be opened.
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        return -1;
    const char* name = ptsname(master);
    // O_NOCTTY keeps the terminal from becoming the test process's controlling terminal.
    return name != nullptr ? open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
}

}  // namespace

StartedProcess::StartedProcess(const std::string& program, const std::vector<std::string>& arguments,
                               const ProcessSetup& setup)
{
    int outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1};
    int terminal = -1;
    // Close-on-exec on every pipe end: only the copies dup2 makes in the child survive execve.
    bool ready = pipe2(outPipe, O_CLOEXEC) == 0;
    if (setup.ErrorsOnTerminal) {
        // With a terminal, errPipe[0] becomes the side read here and errPipe[1] the side given to
        // the child.
        ready = ready && (terminal = OpenTerminal(errPipe[0])) >= 0;
        errPipe[1] = terminal;
    } else {
        ready = ready && pipe2(errPipe, O_CLOEXEC) == 0;
    }
    // Everything the child needs is made before the fork.
    std::vector<std::string> environment = Environment(setup.Environment);
    // envp points into environment's strings, which must live until execve.
    std::vector<char*> envp, argv;
    for (auto& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    // execve takes non-const pointers but does not change the strings.
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    // Without this check, a failed fork would leave pid_ at -1 and Finish would wait for any child.
    if (ready)
        pid_ = fork();
    if (pid_ == 0) {
        // dup2's copies do not carry close-on-exec, so these two survive execve.
        dup2(outPipe[1], STDOUT_FILENO);
        dup2(errPipe[1], STDERR_FILENO);
        // As for a program started from a shell: the signals that end it by default do so.
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
            ::signal(signal, SIG_DFL);
        if (setup.Umask >= 0)
            ::umask(mode_t(setup.Umask));
        if (setup.AddressSpaceLimit >= 0) {
            // Soft and hard limits alike, so the program cannot raise them.
            const rlimit limit{rlim_t(setup.AddressSpaceLimit), rlim_t(setup.AddressSpaceLimit)};
            setrlimit(RLIMIT_AS, &limit);
        }
        if (setup.FileSizeLimit >= 0) {
            ::signal(SIGXFSZ, SIG_DFL);  // as a shell leaves it: the program must deal with it itself
            const rlimit limit{rlim_t(setup.FileSizeLimit), rlim_t(setup.FileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        // 126 and 127 follow the shell's codes for a program that could not be started.
        if (!setup.WorkingFolder.empty() && chdir(setup.WorkingFolder.c_str()) != 0)
            _exit(126);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    // The parent must close its write ends, or Finish would never see an end of file on the pipes,
    // nor EIO on the terminal.
    CloseAll({outPipe[1], errPipe[1]});
    // A failed fork, or one never tried because a pipe or terminal failed.
    if (pid_ < 0) {
        CloseAll({outPipe[0], errPipe[0]});
        return;
    }
    out_ = outPipe[0];
    err_ = errPipe[0];
}

StartedProcess::~StartedProcess()
{
    // A child never finished is killed, then reaped through Finish, which also sets pid_ to -1.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        Finish();
    }
    CloseAll({out_, err_});
}

ProcessResult StartedProcess::Finish()
{
    ProcessResult result;
    // Without a child the result keeps Status -1, Signal 0 and empty output.
    if (pid_ <= 0)
        return result;
    pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
    std::string* sinks[2] = {&result.Out, &result.Err};
    int open = 2;
    while (open > 0) {
        // Blocks until either stream has data or closes; a signal interrupting it only restarts
        // the wait.
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // POLLHUP and POLLERR are included so a closed stream is still read once, which gives
            // the 0 or the error that retires it.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[65536];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, std::size_t(n));
            } else if (n == 0 || errno != EINTR) {
                // A terminal whose other side is closed reads as an error (EIO), not as an end.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    // Reaped only after both streams close, so a child writing more than a pipe holds is never
    // left blocked while the parent waits.
    waitpid(pid_, &status, 0);
    pid_ = -1;
    // A child killed by a signal gives Status -1 and the signal's number.
    result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return result;
}

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const ProcessSetup& setup)
{
    // The temporary's destructor then finds pid_ at -1 and only closes the descriptors.
    return StartedProcess(program, arguments, setup).Finish();
}
