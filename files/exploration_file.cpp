/*
 * Opens a saved exploration from disk by refusing a file whose size exceeds ExplorationMaxBytes,
 * reading it whole, taking the document out of the text chunk if the bytes are a PNG picture, and
 * handing the text to ReadExploration. Every failure becomes one sentence that starts with the
 * quoted, printable path.
 */
#include "exploration_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "png_exploration.h"
#include "printable_text.h"
#include "regular_file.h"

namespace {

// Closes the descriptor on every way out.
class OpenFile {
public:
    OpenFile(const std::string& path, std::string& problem) : fd_(OpenRegularFile(path, problem)) {}
    ~OpenFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int Fd() const { return fd_; }

private:
    int fd_;
};

// Up to `limit` + 1 bytes, so that a file that grew meanwhile shows as larger; false, with errno,
// on a read error.
bool ReadUpTo(int fd, std::size_t limit, std::string& bytes)
{
    char block[65536];
    // Reading stops as soon as the size passes limit, so the string holds at most limit plus one
    // block of 65536 bytes.
    while (bytes.size() <= limit) {
        const ssize_t n = ::read(fd, block, sizeof block);
        // A read interrupted by a signal is tried again rather than reported as an error.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        bytes.append(block, std::size_t(n));
    }
    return true;
}

std::string InMegabytes(std::uint64_t bytes)
{
    // Adding half a megabyte before dividing rounds to the nearest tenth: 1,572,864 bytes gives
    // 16,252,928 / 1,048,576 = 15 tenths, shown as "1.5 MB".
    const std::uint64_t tenths = (bytes * 10 + 512 * 1024) / (1024 * 1024);
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MB";
}

}  // namespace

ExplorationReadResult LoadExplorationFile(const std::string& path)
{
    const std::string name = "\xE2\x80\x9C" + PrintableText(path, PrintablePathLimit) + "\xE2\x80\x9D";  // “path”
    auto refuse = [&](const std::string& why) {
        ExplorationReadResult result;
        result.Problem = name + " cannot be opened: " + why;
        return result;
    };

    std::string problem;
    const OpenFile file(path, problem);
    if (file.Fd() < 0)
        return refuse(problem + ".");
    struct stat status {};
    if (::fstat(file.Fd(), &status) != 0)
        return refuse(std::string(std::strerror(errno)) + ".");
    // Refused by its size before anything is read.
    if (std::uint64_t(status.st_size) > ExplorationMaxBytes)
        return refuse("it holds " + InMegabytes(std::uint64_t(status.st_size)) +
                      ", far more than any exploration (at most " + InMegabytes(ExplorationMaxBytes) + ").");
    std::string bytes;
    if (!ReadUpTo(file.Fd(), ExplorationMaxBytes, bytes))
        return refuse(std::string(std::strerror(errno)) + ".");
    // The size from fstat can be out of date, so a file that grew after it is caught here by the
    // bytes actually read.
    if (bytes.size() > ExplorationMaxBytes)
        return refuse("it holds far more than any exploration (at most " + InMegabytes(ExplorationMaxBytes) + ").");

    std::string document;
    if (LooksLikePng(bytes)) {
        PngExploration embedded = ExplorationInPng(bytes, ExplorationPngKeyword);
        if (!embedded.Document)
            return refuse(embedded.Problem);
        bytes = std::string();  // no longer needed: the memory a bad file can take stays bounded
        document = std::move(*embedded.Document);
    } else {
        document = std::move(bytes);
    }
    ExplorationReadResult result = ReadExploration(document);
    // ReadExploration's own sentence does not name the file, so the name is put in front here as
    // it is for every other refusal.
    if (!result.Value)
        result.Problem = name + " cannot be opened: " + result.Problem;
    return result;
}
