#pragma once
// The file an output is produced in before it replaces its target. Where the file system allows,
// it has no name at all (O_TMPFILE) until the moment it replaces the target, so that a process
// killed at any moment, even by SIGKILL, leaves nothing behind. Elsewhere it is a hidden file with a
// short name that carries our process id, and a later write in the same folder removes those whose
// process is gone.

#include <string>

struct StagingFile {
    int Fd = -1;       // open for reading and writing
    std::string Path;  // a name that opens it: /proc/self/fd/N while it is unnamed
    bool Unnamed = false;
};

// Creates an empty staging file in `folder`, with the permissions the umask allows; a named one is
// remembered for removal should a signal end the process. False with `error`.
bool CreateStagingFile(const std::string& folder, StagingFile& file, std::string& error);

// Puts the staged file at `target` (in `folder`) in one rename, first giving an unnamed one a
// short temporary name beside it. The file is closed either way. False with `error` (errno kept).
bool PutStagingFileInPlace(StagingFile& file, const std::string& folder, const std::string& target, std::string& error);

// Closes and, when it has a name, removes the staging file.
void DiscardStagingFile(StagingFile& file);

// The start of every temporary name we give, followed by our process id, '-' and six letters.
inline constexpr const char* TemporaryNamePrefix = ".cge-";

// Removes from `folder` temporaries of ours left by a process that is gone (killed before it could
// clean up) and untouched for ten minutes.
void RemoveStaleTemporaries(const std::string& folder);
