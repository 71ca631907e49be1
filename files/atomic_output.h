#pragma once
// One output, written whole or not at all. A file (or a new name, or the file a symbolic link
// names) is replaced by renaming a synced temporary file beside it over it, which takes the old
// file's permissions, owner, ACL and extended attributes with it; a stream or standard
// output gets the content straight through, only at the commit. Until then nothing the user
// sees changes, and an output that is destroyed uncommitted leaves nothing behind.

#include <string>
#include <string_view>

#include "output_target.h"
#include "staging_file.h"

class AtomicOutput {
public:
    // `target` comes from CheckOutputTarget and is not Refused.
    explicit AtomicOutput(OutputTarget target);
    ~AtomicOutput();
    AtomicOutput(const AtomicOutput&) = delete;
    AtomicOutput& operator=(const AtomicOutput&) = delete;

    const OutputTarget& Target() const { return target_; }

    // The whole content, at once. False, with `error` naming the path, when it cannot be kept.
    bool Stage(std::string_view bytes, std::string& error);

    // A file name for a writer that needs one: a temporary file beside the target, or a scratch
    // file in the scratch folder for a stream. Whatever that file holds at the commit is the
    // output.
    bool StageFile(std::string& path, std::string& error);

    // Puts the staged content in place. Refuses when the target has become something else
    // since it was checked.
    bool Commit(std::string& error);

    // Removes the temporary or scratch file; the target stays as it was.
    void Abandon();

private:
    bool Stream(std::string& error);
    bool Replace(std::string& error);
    std::string CannotWrite(const std::string& reason) const;

    OutputTarget target_;
    StagingFile staged_;        // the temporary or scratch file, if any
    std::string bytes_;         // the content for a stream, when staged whole
    bool stagedWhole_ = false;  // by Stage: in bytes_ for a stream, synced in staged_ for a file
};

// Writes `bytes` whole to `path` (checked with CheckOutputTarget) or not at all; false with `error`.
bool WriteWhole(const std::string& path, std::string_view bytes, std::string& error);
