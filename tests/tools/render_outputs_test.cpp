// Where chaosgame-render's outputs go: files replaced whole, streams written straight through,
// everything else refused before the sweep; and never a temporary file left behind.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "run_process.h"
#include "scratch_folder.h"
#include "sound_font.h"

namespace fs = std::filesystem;

namespace {

const std::string Tool = CHAOSGAME_RENDER_PATH;

// A sweep of eleven passes over the triangle: long enough for the progress bar on a terminal,
// so that a refusal shows whether it came before the sweep.
const std::vector<std::string> Sweep = {"--vertex", "0,0",  "--vertex", "499,0", "--vertex", "250,499",
                                        "--from",   "0.40", "--to",     "0.50",  "--step",   "0.01"};
const std::vector<std::string> Playback = {"--row", "250", "--delay", "10"};
const char* const OutputOptions[] = {"--png", "--grid", "--save", "--midi", "--wav", "--color-sums"};

// Concatenates argument lists. `a` is taken by value, so the left operand is copied and extended
// and the caller's vectors stay as they were; Sweep + {"--png", "p"} gives fourteen arguments.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The sweep plus one output option aimed at `path`. Asking("--wav", "x") also appends Playback,
// since only --midi and --wav get --row and --delay; Asking("--png", "x") ends at the path.
std::vector<std::string> Asking(const std::string& option, const std::string& path)
{
    std::vector<std::string> arguments = Sweep + std::vector<std::string>{option, path};
    return option == "--midi" || option == "--wav" ? arguments + Playback : arguments;
}

// Progress is recognised by any percent sign on standard error. The tests that check it run with
// standard error on a terminal, so no '%' there means the sweep never started.
bool ProgressWasShown(const ProcessResult& result)
{
    return result.Err.find('%') != std::string::npos;
}

// Reads the whole file as bytes. A missing or unreadable file gives an empty string, not an error,
// and the size or equality checks that follow catch it.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& content)
{
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before the caller goes on.
    std::ofstream(path, std::ios::binary) << content;
}

void MakeSocket(const fs::path& path)
{
    // Binding an AF_UNIX address creates the socket's entry in the file system. Closing the
    // descriptor afterwards leaves that entry, which is all the test needs.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must also hold the terminating null, hence strictly less than its size. An ASSERT
    // in a void function fails the test and returns early.
    ASSERT_LT(path.string().size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
    close(fd);
}

// A file's content in a form that reads well in a failure message.
std::string FileOf(const std::string& content)
{
    // Contents compares these strings, so two files count as equal when their sizes and std::hash
    // values match. The hash keeps failure messages short instead of printing whole outputs.
    return "a file of " + std::to_string(content.size()) + " bytes, hash " +
           std::to_string(std::hash<std::string>{}(content));
}

// What a folder holds, hidden names included: kinds, link texts and file contents.
std::map<std::string, std::string> Contents(const fs::path& folder)
{
    // A std::map keeps names sorted, so two snapshots compare equal whatever order
    // directory_iterator yields entries in.
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // symlink_status does not follow links. A link is recorded by its text, its target appears
        // as an entry of its own, and a dangling link still shows up.
        const fs::file_status status = entry.symlink_status();
        if (fs::is_symlink(status))
            contents[name] = "link to " + fs::read_symlink(entry.path()).string();
        else if (fs::is_regular_file(status))
            contents[name] = FileOf(ReadAll(entry.path().string()));
        else if (fs::is_directory(status))
            contents[name] = "folder";
        else if (fs::is_fifo(status))
            contents[name] = "FIFO";
        else if (fs::is_socket(status))
            contents[name] = "socket";
        else
            contents[name] = "something else";
    }
    return contents;
}

// Reads a FIFO on a thread of its own, as another program would. It is open from the start, so
// it reads what goes into this FIFO even if the name is later given to something else.
class FifoReader {
public:
    // Opening a FIFO for reading with O_NONBLOCK succeeds with no writer yet, so the constructor
    // does not block. If the open fails, fd_ is -1 and the thread's loop never runs.
    explicit FifoReader(const fs::path& path) : fd_(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC))
    {
        // The thread polls with a 20 ms timeout and checks stop_ only on a timeout, so data
        // already waiting is read before the thread stops.
        thread_ = std::thread([this] {
            // Until a writer has come and gone, a FIFO reports no hang-up.
            for (pollfd p{fd_, POLLIN, 0}; fd_ >= 0; p.revents = 0) {
                // After 20 ms without data the loop ends only if Received has asked it to stop;
                // otherwise it keeps waiting for a writer.
                if (poll(&p, 1, 20) == 0) {
                    if (stop_)
                        break;
                    continue;
                }
                char buffer[65536];
                // A zero read without POLLHUP and a failed read both fall through to another poll.
                // Only a zero read after the writer hung up ends the loop.
                const ssize_t n = read(fd_, buffer, sizeof buffer);
                if (n > 0)
                    received_.append(buffer, std::size_t(n));
                else if (n == 0 && (p.revents & POLLHUP))
                    break;
            }
        });
    }
    // Everything that arrived, once the writer has ended.
    std::string Received()
    {
        // Setting stop_ before the join lets the thread end at its next idle poll even if no
        // writer ever came. received_ is read only after the join, so no lock is needed.
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        return received_;
    }
    ~FifoReader()
    {
        // Joining here keeps the thread from outliving the object. The joinable() check makes this
        // call harmless after an earlier Received.
        Received();
        if (fd_ >= 0)
            close(fd_);
    }

private:
    // The thread only reads this descriptor. It is closed in the destructor after the join, never
    // while the thread may still poll it.
    int fd_;
    std::thread thread_;
    // Atomic because the test's thread writes it while the reader thread reads it.
    std::atomic<bool> stop_{false};
    std::string received_;
};

class RenderOutputs : public test_support::ScratchFolderTest {
protected:
    // Each output as the tool writes it into a new file, to compare other targets with.
    std::map<std::string, std::string> ReferenceOutputs()
    {
        // Runs the tool once per output option into its own folder and returns the bytes keyed by
        // option. The folder is removed before the cases start.
        std::map<std::string, std::string> outputs;
        const fs::path folder = dir_ / "reference";
        fs::create_directory(folder);
        for (const std::string option : OutputOptions) {
            // substr(2) drops the leading "--", so --color-sums is written to a file named
            // color-sums.
            const std::string path = (folder / option.substr(2)).string();
            const ProcessResult result = RunProcess(Tool, Asking(option, path));
            EXPECT_EQ(result.Status, 0) << option << ": " << result.Err;
            outputs[option] = ReadAll(path);
            // More than 100 bytes keeps an empty or cut-short output from serving as the reference
            // that the cases then match trivially.
            EXPECT_GT(outputs[option].size(), 100u) << option;
        }
        fs::remove_all(folder);
        return outputs;
    }
};

// The names in a folder, for a failure message.
std::string Names(const fs::path& folder)
{
    // Each name followed by a space, sorted as Contents sorts them. Used only in failure messages.
    std::string names;
    for (const auto& [name, what] : Contents(folder))
        names += name + " ";
    return names;
}

// Each of the twelve target kinds is tried with each of the six output options. Every run starts
// from a freshly made folder, so no case leaves anything for the next.
TEST_F(RenderOutputs, EachOutputGoesWhereItsTargetKindSays)
{
    REQUIRE_SOUNDFONT();
    // Built first, in dir_/reference, so each case compares against what the tool writes to a
    // plain new file.
    const auto reference = ReferenceOutputs();
    enum class Outcome { Replaced, Streamed, OnStandardOutput, Refused };
    struct Case {
        const char* Kind;
        std::function<void(const fs::path& folder)> Make;
        std::string Path;
        Outcome Expected;
        std::string Detail;  // Replaced: the file that gets the output; Refused: part of the reason
    };
    // The content put into existing targets. For Replaced cases it is read back later through a
    // stream opened before the run.
    const std::string old = "the previous content";
    // For a link to a file, the link must stay and target.out gets the output. For a dangling
    // link, the file it names, made.out, is created.
    const std::vector<Case> cases = {
        {"a new name", [](const fs::path&) {}, "new.out", Outcome::Replaced, "new.out"},
        {"a regular file", [&](const fs::path& f) { WriteFile(f / "old.out", old); }, "old.out", Outcome::Replaced,
         "old.out"},
        {"a symbolic link to a file",
         [&](const fs::path& f) {
             // The link text is relative, so it resolves inside the folder, which is also the
             // tool's working folder.
             WriteFile(f / "target.out", old);
             fs::create_symlink("target.out", f / "link.out");
         },
         "link.out", Outcome::Replaced, "target.out"},
        {"a symbolic link to a new name", [](const fs::path& f) { fs::create_symlink("made.out", f / "link.out"); },
         "link.out", Outcome::Replaced, "made.out"},
        {"a FIFO with a reader", [](const fs::path& f) { ASSERT_EQ(mkfifo((f / "fifo").c_str(), 0644), 0); }, "fifo",
         Outcome::Streamed, ""},
        {"standard output, a pipe here", [](const fs::path&) {}, "-", Outcome::OnStandardOutput, ""},
        {"standard output by another name", [](const fs::path&) {}, "/proc/self/fd/1", Outcome::OnStandardOutput, ""},
        {"a folder", [](const fs::path& f) { fs::create_directory(f / "folder"); }, "folder", Outcome::Refused,
         "folder is a folder"},
        {"a symbolic link to a folder",
         [](const fs::path& f) {
             fs::create_directory(f / "folder");
             // Following this link leads to a folder, which must be refused just as the folder
             // itself is.
             fs::create_symlink("folder", f / "link.out");
         },
         "link.out", Outcome::Refused, "link.out is a folder"},
        {"a socket", [](const fs::path& f) { MakeSocket(f / "socket"); }, "socket", Outcome::Refused,
         "socket is a socket"},
        {"an empty name", [](const fs::path&) {}, "", Outcome::Refused, "empty"},
        {"a name in a missing folder", [](const fs::path&) {}, "missing/new.out", Outcome::Refused,
         "No such file or directory"},
    };
    // Removed and recreated in each iteration, so it holds only what Make put there.
    const fs::path folder = dir_ / "targets";
    ProcessSetup setup;
    setup.WorkingFolder = folder.string();
    // With standard error on a terminal the tool shows its progress. That is how the test tells
    // whether a refusal came before the sweep.
    setup.ErrorsOnTerminal = true;
    // Umask 077 turns a new file's 0666 into 0600, the permissions expected below for a Replaced
    // target that did not exist.
    setup.Umask = 077;
    for (const Case& c : cases) {
        for (const std::string option : OutputOptions) {
            SCOPED_TRACE(option + " to " + c.Kind);
            fs::remove_all(folder);
            fs::create_directory(folder);
            c.Make(folder);
            // The snapshot before the run. Replaced cases then change only the Detail entry; every
            // other outcome expects the folder exactly as it was.
            auto expected = Contents(folder);
            // A replaced file keeps its permissions; a new one gets what the umask allows.
            std::error_code none;
            // With an error_code, a missing path gives perms::unknown instead of throwing, which
            // marks a target the tool must create. For cases with an empty Detail this looks at
            // the folder itself, and the value is not used.
            const fs::perms existing = fs::status(folder / c.Detail, none).permissions();
            // A program that has the old file open keeps reading the old content.
            std::ifstream oldReader;
            // Opened before the run. Had the file been overwritten in place, this stream would see
            // the new bytes; reading the old ones shows the target was swapped for a new file. For
            // a new name the open fails and the check is skipped.
            if (c.Expected == Outcome::Replaced)
                oldReader.open(folder / c.Detail, std::ios::binary);
            std::optional<FifoReader> reader;
            // Opened before the tool runs, so the tool finds a reader when it opens the FIFO.
            if (c.Expected == Outcome::Streamed)
                reader.emplace(folder / c.Path);

            // The tool's standard output is captured in result.Out. That is the pipe the "-" and
            // /proc/self/fd/1 cases write to; /proc/self resolves inside the tool's own process.
            const ProcessResult result = RunProcess(Tool, Asking(option, c.Path), setup);

            // Received joins the reader thread, so this holds everything the tool wrote before it
            // closed the FIFO.
            const std::string received = reader ? reader->Received() : "";
            const std::string& bytes = reference.at(option);
            switch (c.Expected) {
            case Outcome::Replaced:
                ASSERT_EQ(result.Status, 0) << result.Err;
                expected[c.Detail] = FileOf(bytes);
                // A new target must get 0600 from the umask. An existing one must keep the
                // permissions it had, such as those WriteFile gave it under the test's own umask.
                EXPECT_EQ(fs::status(folder / c.Detail).permissions(),
                          existing == fs::perms::unknown ? fs::perms(0600) : existing);
                if (oldReader.is_open()) {
                    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(oldReader), {}), old);
                }
                break;
            case Outcome::Streamed:
                ASSERT_EQ(result.Status, 0) << result.Err;
                EXPECT_TRUE(received == bytes) << received.size() << " bytes received, not " << bytes.size();
                break;
            case Outcome::OnStandardOutput:
                ASSERT_EQ(result.Status, 0) << result.Err;
                EXPECT_TRUE(result.Out == bytes)
                    << result.Out.size() << " bytes on standard output, not " << bytes.size();
                // Here standard output holds only the output's bytes, so the figures, a JSON text
                // with a maxHits field, must appear on standard error.
                EXPECT_NE(result.Err.find("{\"maxHits\":"), std::string::npos) << "the figures go to standard error";
                break;
            case Outcome::Refused:
                // Status 2 marks a refusal. The message must name the option, as in "--png: ", and
                // hold the Detail text.
                EXPECT_EQ(result.Status, 2);
                EXPECT_NE(result.Err.find(option + ": "), std::string::npos) << result.Err;
                EXPECT_NE(result.Err.find(c.Detail), std::string::npos) << result.Err;
                // No '%' on the terminal means the refusal came before the sweep began.
                EXPECT_FALSE(ProgressWasShown(result)) << "refused only after the sweep: " << result.Err;
                EXPECT_EQ(result.Out, "");
                break;
            }
            // Every accepted run must show progress, which makes the missing '%' in refused runs
            // meaningful.
            if (c.Expected != Outcome::Refused) {
                EXPECT_TRUE(ProgressWasShown(result)) << "the terminal shows the sweep";
            }
            // For Replaced, only Detail's entry may change: a link keeps its text, and no
            // temporary or any other new name may remain.
            EXPECT_EQ(Contents(folder), expected);
        }
    }
}

TEST_F(RenderOutputs, TwoOutputsNamingOneFileAreRefusedBeforeTheSweep)
{
    struct Case {
        const char* How;
        std::vector<std::string> Arguments;
    };
    // sub/../same.out resolves to same.out only because sub exists. The symbolic-link case needs
    // Playback for --midi and --wav; the hard-link case adds --row for its --midi.
    const std::vector<Case> cases = {
        {"the same new name", {"--png", "same.out", "--grid", "same.out"}},
        {"one new name spelled two ways", {"--png", "sub/../same.out", "--grid", "same.out"}},
        {"a file and a symbolic link to it",
         Playback + std::vector<std::string>{"--midi", "link.out", "--wav", "target.out"}},
        {"a file and a hard link to it", {"--png", "target.out", "--midi", "hard.out", "--row", "250"}},
        {"standard output twice", {"--grid", "-", "--png", "-"}},
    };
    const fs::path folder = dir_ / "targets";
    fs::create_directories(folder / "sub");
    WriteFile(folder / "target.out", "the previous content");
    fs::create_symlink("target.out", folder / "link.out");
    // hard.out and target.out are one file under two names, with no link text to follow. Contents
    // records both as regular files with the same content.
    fs::create_hard_link(folder / "target.out", folder / "hard.out");
    // This snapshot holds the link's text and both names of the hard-linked file, so any change to
    // any target shows in the comparison.
    const auto before = Contents(folder);
    ProcessSetup setup;
    setup.WorkingFolder = folder.string();
    setup.ErrorsOnTerminal = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.How);
        const ProcessResult result = RunProcess(Tool, Sweep + c.Arguments, setup);
        EXPECT_EQ(result.Status, 2);
        for (const auto& argument : c.Arguments) {
            // Each output option of the case must be named in the message, so both sides of the
            // conflict appear. rfind at position 0 tests for the "--" prefix, and --row and
            // --delay are skipped since they name no output.
            if (argument.rfind("--", 0) == 0 && argument != "--row" && argument != "--delay") {
                EXPECT_NE(result.Err.find(argument), std::string::npos) << argument << " not named: " << result.Err;
            }
        }
        EXPECT_FALSE(ProgressWasShown(result)) << result.Err;
        EXPECT_EQ(result.Out, "");
        EXPECT_EQ(Contents(folder), before);
    }
}

TEST_F(RenderOutputs, AMissingSoundFontOrUnusableTmpdirIsNamedBeforeTheSweep)
{
    REQUIRE_SOUNDFONT();
    const fs::path folder = dir_ / "work";
    fs::create_directory(folder);
    const std::string notAFolder = (dir_ / "a-file").string();
    const std::string missing = (dir_ / "missing").string();
    WriteFile(notAFolder, "not a folder");
    // damaged.Truncated and damaged.Corrupt are paths of damaged SoundFonts made under dir_ for
    // these cases.
    const test_support::DamagedSoundFonts damaged = test_support::MakeDamagedSoundFonts(dir_);
    struct Case {
        const char* Problem;
        std::string Tmpdir;
        std::vector<std::string> Arguments;
        std::string Reason;
    };
    // The TMPDIR cases send the WAV to "-", where TMPDIR is used. The SoundFont cases set TMPDIR
    // to /tmp and write a file, so only the SoundFont can be at fault. The scrambled case checks
    // only the message's prefix.
    const std::vector<Case> cases = {
        {"TMPDIR is a file", notAFolder, {"--wav", "-"}, "TMPDIR " + notAFolder + " is not a folder"},
        {"TMPDIR does not exist", missing, {"--wav", "-"}, "TMPDIR " + missing + " does not exist"},
        {"the SoundFont does not exist",
         "/tmp",
         {"--wav", "row.wav", "--soundfont", missing},
         missing + "': No such file or directory"},
        {"the SoundFont is something else",
         "/tmp",
         {"--wav", "row.wav", "--soundfont", notAFolder},
         notAFolder + "' is not a SoundFont"},
        {"the SoundFont is a device",
         "/tmp",
         {"--wav", "row.wav", "--soundfont", "/dev/zero"},
         "'/dev/zero' is not a regular file, so not a SoundFont"},
        // Found before the sweep, in FluidSynth's first word, with nothing from the libraries.
        {"the SoundFont is cut short",
         "/tmp",
         {"--wav", "row.wav", "--soundfont", damaged.Truncated},
         "'" + damaged.Truncated + "' is a damaged SoundFont: SoundFont file size mismatch"},
        {"the SoundFont's presets are scrambled",
         "/tmp",
         {"--wav", "row.wav", "--soundfont", damaged.Corrupt},
         "'" + damaged.Corrupt + "' is a damaged SoundFont: "},
    };
    ProcessSetup setup;
    setup.WorkingFolder = folder.string();
    setup.ErrorsOnTerminal = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Problem);
        // Set anew for each case, so one case's TMPDIR does not carry into the next.
        setup.Environment = {"TMPDIR=" + c.Tmpdir};
        const ProcessResult result = RunProcess(Tool, Sweep + Playback + c.Arguments, setup);
        EXPECT_EQ(result.Status, 2);
        EXPECT_NE(result.Err.find("--wav: "), std::string::npos) << result.Err;
        EXPECT_NE(result.Err.find(c.Reason), std::string::npos) << result.Err;
        // Exactly one newline on standard error: a single message line, with nothing else such as
        // library output.
        EXPECT_EQ(std::count(result.Err.begin(), result.Err.end(), '\n'), 1) << result.Err;
        EXPECT_FALSE(ProgressWasShown(result)) << result.Err;
        EXPECT_EQ(result.Out, "");
        // The working folder must stay empty: no row.wav and no temporary.
        EXPECT_TRUE(fs::is_empty(folder));
    }
    // A WAV file is rendered beside itself: TMPDIR does not matter then.
    setup.Environment = {"TMPDIR=" + notAFolder};
    // With TMPDIR naming a file, writing row.wav still succeeds.
    const ProcessResult result =
        RunProcess(Tool, Sweep + Playback + std::vector<std::string>{"--wav", "row.wav"}, setup);
    EXPECT_EQ(result.Status, 0) << result.Err;
    EXPECT_TRUE(ProgressWasShown(result));
    // A WAV file begins with the four bytes RIFF. A missing file reads as empty, its substr is
    // empty, and the check fails.
    EXPECT_EQ(ReadAll((folder / "row.wav").string()).substr(0, 4), "RIFF");
}

TEST_F(RenderOutputs, ARunThatFailsLeavesNoneOfItsOutputs)
{
    REQUIRE_SOUNDFONT();
    // The MIDI file and the picture fit in the limit; the WAV does not.
    const fs::path folder = dir_ / "work";
    fs::create_directory(folder);
    WriteFile(folder / "row.mid", "the previous playback");
    const auto before = Contents(folder);
    ProcessSetup setup;
    setup.WorkingFolder = folder.string();
    // The per-file size limit, in bytes, given to the child process.
    setup.FileSizeLimit = 600'000;
    const ProcessResult result = RunProcess(
        Tool,
        Sweep + Playback + std::vector<std::string>{"--png", "picture.png", "--midi", "row.mid", "--wav", "row.wav"},
        setup);
    // Past the limit a write fails (the signal would end the run silently, its temporary left).
    EXPECT_EQ(result.Status, 1) << "signal " << result.Signal;
    // Status 1 with one line naming row.wav means the tool reported the failed write itself rather
    // than dying by signal.
    EXPECT_NE(result.Err.find("cannot write row.wav"), std::string::npos) << result.Err;
    EXPECT_EQ(std::count(result.Err.begin(), result.Err.end(), '\n'), 1) << "one message: " << result.Err;
    EXPECT_EQ(result.Out, "");
    // The old row.mid keeps its content, and neither picture.png nor row.wav is left, though the
    // first two outputs fit the limit.
    EXPECT_EQ(Contents(folder), before);
}

// Whether the process `pid` has a file in one of `folders` open that holds at least `bytes`: a
// file it is writing, named or not.
bool Writing(pid_t pid, const std::vector<fs::path>& folders, std::uintmax_t bytes)
{
    std::error_code error;
    // Each entry in /proc/PID/fd is a link to what the descriptor holds. If the process has gone,
    // the iterator reports through error and the loop is empty.
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        // On Linux a deleted or never-named file is still shown under its folder's path, so the
        // prefix test below catches it too.
        const std::string name = fs::read_symlink(entry.path(), error).string();
        for (const fs::path& folder : folders) {
            // canonical resolves links in the folder's path, as the /proc link text is resolved.
            // The trailing slash keeps a folder from matching a sibling with the same prefix, such
            // as work and workshop.
            const std::string inside = fs::canonical(folder).string() + "/";
            std::error_code gone;
            // file_size through the /proc entry follows the link to the open file itself. On error
            // it returns the largest uintmax_t, which would pass >= bytes, hence the !gone test,
            // such as when the descriptor closed meanwhile.
            if (name.compare(0, inside.size(), inside) == 0 && fs::file_size(entry.path(), gone) >= bytes && !gone)
                return true;
        }
    }
    // Also true for any named file in the folders that is at least this large, open in the process
    // or not.
    for (const fs::path& folder : folders) {
        for (const auto& entry : fs::directory_iterator(folder, error)) {
            std::error_code gone;
            if (fs::file_size(entry.path(), gone) >= bytes && !gone)
                return true;
        }
    }
    return false;
}

bool WaitUntilWriting(pid_t pid, const std::vector<fs::path>& folders, std::uintmax_t bytes)
{
    // Polls every 5 ms and gives up after 60 seconds, so a tool that never writes fails the ASSERT
    // instead of hanging the test.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!Writing(pid, folders, bytes)) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST_F(RenderOutputs, AnInterruptedRunLeavesNoTemporaryFile)
{
    REQUIRE_SOUNDFONT();
    const fs::path folder = dir_ / "work";
    const fs::path scratch = dir_ / "scratch";
    struct Case {
        int Signal;
        const char* Wav;
    };
    // A long, slow row: over four minutes of sound, seconds of rendering.
    const std::vector<std::string> longPlayback = {"--row", "250", "--delay", "500", "--sustain"};
    // Four cases: each of the two signals, with the WAV written to row.wav and to "-".
    for (const Case c : {Case{SIGTERM, "row.wav"}, Case{SIGINT, "row.wav"}, Case{SIGTERM, "-"}, Case{SIGINT, "-"}}) {
        SCOPED_TRACE(std::string(strsignal(c.Signal)) + ", WAV to " + c.Wav);
        for (const auto& f : {folder, scratch}) {
            fs::remove_all(f);
            fs::create_directory(f);
        }
        ProcessSetup setup;
        setup.WorkingFolder = folder.string();
        // TMPDIR points at an empty folder of its own, so any scratch file the run leaves there
        // can be seen.
        setup.Environment = {"TMPDIR=" + scratch.string()};
        StartedProcess tool(Tool, Sweep + longPlayback + std::vector<std::string>{"--wav", c.Wav}, setup);
        // Interrupted while the WAV is being rendered into its temporary or scratch file, which
        // is growing then.
        ASSERT_TRUE(WaitUntilWriting(tool.Pid(), {folder, scratch}, 1));
        ASSERT_EQ(kill(tool.Pid(), c.Signal), 0);
        const ProcessResult result = tool.Finish();
        // result.Signal is the signal that ended the child. A normal exit means the render
        // finished first, and the check below would prove nothing.
        EXPECT_EQ(result.Signal, c.Signal) << "the run ended before the signal; status " << result.Status;
        EXPECT_TRUE(fs::is_empty(folder)) << Names(folder);
        EXPECT_TRUE(fs::is_empty(scratch)) << Names(scratch);
    }
}

// Not even SIGKILL, which no program can answer, leaves a temporary: the output has no name until
// it replaces its target.
TEST_F(RenderOutputs, AKilledRunLeavesNothingBehind)
{
    REQUIRE_SOUNDFONT();
    const fs::path folder = dir_ / "work";
    const std::vector<std::string> longPlayback = {"--row", "250", "--delay", "500", "--sustain", "--wav", "row.wav"};
    // Sixty-one passes, from 0.30 to 0.60 in steps of 0.005, so the movie is still being written
    // when it holds 4,000,000 bytes.
    const std::vector<std::string> movie = {"--vertex", "0,0",    "--vertex", "499,0",    "--vertex",
                                            "250,499",  "--from", "0.30",     "--to",     "0.60",
                                            "--step",   "0.005",  "--movie",  "sweep.mkv"};
    struct Case {
        const char* What;
        std::vector<std::string> Arguments;
        std::uintmax_t Bytes;  // killed once the output holds this much
    };
    // Each case kills the tool once some file in work, named or only open, reaches Bytes; 1
    // catches the first write.
    const Case cases[] = {
        {"a WAV as it starts", Sweep + longPlayback, 1},
        {"a WAV well under way", Sweep + longPlayback, 2'000'000},
        {"a movie as it starts", movie, 1},
        {"a movie well under way", movie, 4'000'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        fs::remove_all(folder);
        fs::create_directory(folder);
        ProcessSetup setup;
        setup.WorkingFolder = folder.string();
        StartedProcess tool(Tool, c.Arguments, setup);
        ASSERT_TRUE(WaitUntilWriting(tool.Pid(), {folder}, c.Bytes));
        ASSERT_EQ(kill(tool.Pid(), SIGKILL), 0);
        const ProcessResult result = tool.Finish();
        EXPECT_EQ(result.Signal, SIGKILL) << "the run ended before the signal; status " << result.Status;
        // Nothing may remain, not even a partial file under a temporary name.
        EXPECT_TRUE(fs::is_empty(folder)) << Names(folder);
    }
}

// Any name a folder can hold can be written: the temporary's name is short whatever the target's.
TEST_F(RenderOutputs, TheLongestFileNameCanBeWritten)
{
    // At 255 the name is 251 n's and ".cge", 255 bytes in all, the usual longest name on Linux
    // file systems.
    for (const std::size_t length : {248, 255}) {
        const std::string name = std::string(length - 4, 'n') + ".cge";
        const ProcessResult result =
            RunProcess(Tool, Sweep + std::vector<std::string>{"--save", (dir_ / name).string()});
        EXPECT_EQ(result.Status, 0) << result.Err;
        EXPECT_TRUE(fs::exists(dir_ / name)) << length;
    }
}

}  // namespace
