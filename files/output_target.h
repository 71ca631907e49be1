#pragma once
// What an output path names, decided before any long work: a result replaces a file, goes
// straight into a stream, or is refused, and never replaces something that is not a file.

#include <string>

enum class OutputKind {
    Refused,         // `Reason` says why
    File,            // a regular file or a new name, replaced atomically
    Stream,          // a FIFO or a character device, written straight through
    StandardOutput,  // "-", or another name of the file standard output goes to
};

struct OutputTarget {
    OutputKind Kind = OutputKind::Refused;
    std::string Path;      // as given
    std::string Resolved;  // File and Stream: what is replaced or opened, symbolic links followed
    std::string Reason;    // Refused: a sentence naming `Path`
    std::string Identity;  // equal for two targets that are the same file
};

// How the content will be produced: whole, in memory; or by a writer that needs a file name,
// which for a stream is a scratch file in the scratch folder.
enum class Staging { Bytes, NamedFile };

// What `path` names, without any check that it can be written.
OutputTarget ClassifyOutputTarget(const std::string& path);

// What `path` names, refused as well when it cannot be written: its folder cannot take a new
// file, a stream is not writable, or the scratch folder a named file needs is unusable.
// Leaves nothing behind.
OutputTarget CheckOutputTarget(const std::string& path, Staging staging = Staging::Bytes);

inline bool SameOutput(const OutputTarget& a, const OutputTarget& b)
{
    return !a.Identity.empty() && a.Identity == b.Identity;
}

// TMPDIR, or /tmp when it is unset or empty.
std::string ScratchFolder();

// Empty when a scratch file can be made in the scratch folder, otherwise the reason, naming it.
std::string ScratchFolderProblem();

// Creates a new, empty file in `folder` named `prefix` and six random characters, with the
// permissions the umask allows, remembered for removal should a signal end the process.
// Returns its path, or empty with `error` set.
std::string CreateTemporaryFile(const std::string& folder, const std::string& prefix, std::string& error);
