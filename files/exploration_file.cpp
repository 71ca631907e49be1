#include "exploration_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "exploration_picture.h"

namespace {

// Closes the descriptor on every way out.
class OpenFile {
public:
    explicit OpenFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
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

std::string WhyNotOpened(int error)
{
    switch (error) {
    case ENOENT:
        return "it does not exist.";
    case EACCES:
    case EPERM:
        return "you may not read it.";
    case EISDIR:
        return "it is a folder.";
    default:
        return std::string(std::strerror(error)) + ".";
    }
}

// Up to `limit` + 1 bytes, so that a larger file shows as such; false, with errno, on a read error.
bool ReadUpTo(int fd, std::size_t limit, std::string& bytes)
{
    char block[65536];
    while (bytes.size() <= limit) {
        const ssize_t n = ::read(fd, block, sizeof block);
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
    const std::uint64_t tenths = (bytes * 10 + 512 * 1024) / (1024 * 1024);
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MB";
}

}  // namespace

ExplorationReadResult LoadExplorationFile(const std::string& path)
{
    const std::string name = "\xE2\x80\x9C" + path + "\xE2\x80\x9D";  // “path”
    auto refuse = [&](const std::string& why) {
        ExplorationReadResult result;
        result.Problem = name + " cannot be opened: " + why;
        return result;
    };

    const OpenFile file(path);
    if (file.Fd() < 0)
        return refuse(WhyNotOpened(errno));
    struct stat status {};
    if (::fstat(file.Fd(), &status) != 0)
        return refuse(WhyNotOpened(errno));
    if (S_ISDIR(status.st_mode))
        return refuse(WhyNotOpened(EISDIR));
    // A regular file's size is known without reading it; a pipe's only by reading, up to the limit.
    if (S_ISREG(status.st_mode) && std::uint64_t(status.st_size) > ExplorationMaxBytes)
        return refuse("it holds " + InMegabytes(std::uint64_t(status.st_size)) +
                      ", far more than any exploration (at most " + InMegabytes(ExplorationMaxBytes) + ").");
    std::string bytes;
    if (!ReadUpTo(file.Fd(), ExplorationMaxBytes, bytes))
        return refuse(WhyNotOpened(errno));
    if (bytes.size() > ExplorationMaxBytes)
        return refuse("it holds far more than any exploration (at most " + InMegabytes(ExplorationMaxBytes) + ").");

    std::string document;
    if (LooksLikePng(bytes)) {
        std::optional<std::string> embedded = ExplorationInPicture(bytes);
        if (!embedded)
            return refuse("it is a PNG picture without a saved exploration in it.");
        document = std::move(*embedded);
    } else {
        document = std::move(bytes);
    }
    ExplorationReadResult result = ReadExploration(document);
    if (!result.Value)
        result.Problem = name + " cannot be opened: " + result.Problem;
    return result;
}
