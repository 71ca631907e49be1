// The shared output writer, where only a program using it can get: between its check of a target
// and its commit, someone else puts something different in the target's place.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "atomic_output.h"
#include "scratch_folder.h"

namespace fs = std::filesystem;

namespace {

// A path that cannot be opened yields an empty string, because the stream fails and the iterators
// compare equal at once.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every name in the folder with what it is, hidden names included.
std::map<std::string, std::string> Contents(const fs::path& folder)
{
    // A map keyed by name makes the comparison independent of the order in which the directory is
    // listed.
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::directory_iterator(folder)) {
        // symlink_status describes a link itself rather than what it points to, so a swapped-in
        // link shows up as a link.
        const fs::file_status status = entry.symlink_status();
        std::string& what = contents[entry.path().filename().string()];
        if (fs::is_symlink(status))
            what = "link to " + fs::read_symlink(entry.path()).string();
        else if (fs::is_regular_file(status))
            what = "file: " + ReadAll(entry.path());
        else if (fs::is_fifo(status))
            what = "FIFO";
        else if (fs::is_directory(status))
            what = "folder";
        else
            what = "something else";
    }
    return contents;
}

// The scratch fixture supplies dir_, the folder every test writes into.
class AtomicOutputTest : public test_support::ScratchFolderTest {
protected:
};

TEST_F(AtomicOutputTest, WhatTookTheTargetsPlaceSinceTheCheckIsLeftAlone)
{
    // Before builds what CheckOutputTarget sees; After swaps in something different between the
    // check and the commit.
    struct Case {
        const char* Change;
        std::function<void(const fs::path&target)> Before, After;
    };
    const auto file = [](const fs::path& path) { std::ofstream(path) << "someone else's"; };
    // A failed ASSERT inside this lambda returns only from the lambda, not from the test.
    const auto fifo = [](const fs::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); };
    const std::vector<Case> cases = {
        {"a new name that became a FIFO", [](const fs::path&) {}, fifo},
        {"a file that became a folder", file,
         [](const fs::path& path) {
             fs::remove(path);
             fs::create_directory(path);
         }},
        {"a FIFO that became a file", fifo,
         [&](const fs::path& path) {
             fs::remove(path);
             file(path);
         }},
        {"a file that became a link to another file", file,
         [&](const fs::path& path) {
             file(path.parent_path() / "other");
             fs::remove(path);
             fs::create_symlink("other", path);
         }},
    };
    // Each case starts from an emptied and recreated folder, so no case leaves anything behind for
    // the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Change);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        const fs::path target = dir_ / "output";
        c.Before(target);
        // The check runs on what Before made, and must accept it, or the later refusal would prove
        // nothing.
        const OutputTarget checked = CheckOutputTarget(target.string());
        ASSERT_NE(checked.Kind, OutputKind::Refused) << checked.Reason;
        c.After(target);
        // The snapshot is taken after the swap but before staging, so an equal listing afterwards
        // shows that neither the staged temporary nor the commit left anything behind.
        const auto changed = Contents(dir_);
        AtomicOutput output(checked);
        std::string error;
        // Staging still succeeds; only the commit notices that the target differs from the checked
        // one.
        ASSERT_TRUE(output.Stage("the result", error)) << error;

        EXPECT_FALSE(output.Commit(error));
        EXPECT_NE(error.find("cannot write " + target.string() + ": it was "), std::string::npos) << error;
        EXPECT_EQ(Contents(dir_), changed) << "no temporary file is left either";
    }
}

// Check, stage and commit in order; && skips the commit when staging fails, so error holds the
// first failure.
bool Write(const fs::path& path, const std::string& bytes, std::string& error)
{
    const OutputTarget target = CheckOutputTarget(path.string());
    if (target.Kind == OutputKind::Refused) {
        error = target.Reason;
        return false;
    }
    AtomicOutput output(target);
    return output.Stage(bytes, error) && output.Commit(error);
}

std::string Attribute(const fs::path& path, const char* name)
{
    // getxattr returns -1 when the attribute is absent or longer than these 256 bytes; either way
    // the result reads "(none)".
    std::string value(256, '\0');
    const ssize_t length = getxattr(path.c_str(), name, value.data(), value.size());
    return length < 0 ? "(none)" : value.substr(0, std::size_t(length));
}

// An ACL as the kernel keeps it: the owner rw-, user 4242 r--, the group r--, mask r--, others ---.
std::string SomeAcl()
{
    std::string acl;
    // Each value is written low byte first, one byte per shift of 8: a 4-byte header and five
    // 8-byte entries make 44 bytes.
    const auto add = [&acl](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            acl += char(value >> (8 * i));
    };
    add(2, 4);  // version
    const std::uint32_t entries[][3] = {
        {0x01, 6, 0xFFFFFFFF}, {0x02, 4, 4242}, {0x04, 4, 0xFFFFFFFF}, {0x10, 4, 0xFFFFFFFF}, {0x20, 0, 0xFFFFFFFF}};
    for (const auto& entry : entries) {
        add(entry[0], 2);
        add(entry[1], 2);
        add(entry[2], 4);
    }
    return acl;
}

// Saving over a file keeps what it had besides its content: a private file stays private.
TEST_F(AtomicOutputTest, TheReplacementKeepsThePermissionsAclAndAttributesOfTheOldFile)
{
    const fs::path target = dir_ / "private.cge";
    std::ofstream(target) << "old";
    ASSERT_EQ(chmod(target.c_str(), 0600), 0);
    // Setting may fail where the file system keeps no user attributes; the result decides whether
    // the checks below run.
    const bool attributes = setxattr(target.c_str(), "user.origin", "made here", 9, 0) == 0;
    const std::string acl = SomeAcl();
    const bool acls = setxattr(target.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
    struct stat before {};
    ASSERT_EQ(stat(target.c_str(), &before), 0);

    std::string error;
    ASSERT_TRUE(Write(target, "new", error)) << error;

    struct stat after {};
    ASSERT_EQ(stat(target.c_str(), &after), 0);
    // A new inode shows that a fresh file was renamed into place rather than the old one
    // rewritten.
    EXPECT_NE(after.st_ino, before.st_ino) << "replaced, not written over";
    EXPECT_EQ(ReadAll(target), "new");
    // The 07777 mask compares the setuid, setgid and sticky bits together with the rwx bits.
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    if (attributes) {
        EXPECT_EQ(Attribute(target, "user.origin"), "made here");
    }
    if (acls) {
        EXPECT_EQ(Attribute(target, "system.posix_acl_access"), acl);
    }
    // When both are missing, the note names only attributes.
    if (!attributes || !acls)
        std::fprintf(stderr, "note: the scratch folder's file system keeps no %s\n",
                     attributes ? "ACLs" : "attributes");
}

// A temporary of ours whose process was killed is removed the next time we write in its folder;
// one whose process still runs, a recent one, and anything not ours stay.
TEST_F(AtomicOutputTest, StaleTemporariesOfAKilledProcessAreRemovedByTheNextWrite)
{
    // The child exits at once and waitpid reaps it, so gone names a process that no longer runs.
    const pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    ASSERT_GT(gone, 0);
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    // Creates the file, then moves its access and modification times back by minutesOld minutes;
    // for example, 60 gives 3600 seconds.
    const auto make = [&](const std::string& name, int minutesOld) {
        std::ofstream(dir_ / name) << "left";
        const timespec times[2] = {{time(nullptr) - minutesOld * 60, 0}, {time(nullptr) - minutesOld * 60, 0}};
        utimensat(AT_FDCWD, (dir_ / name).c_str(), times, 0);
    };
    // The temporaries of a process are named ".cge-", then its process number, then "-".
    const std::string ofGone = ".cge-" + std::to_string(gone) + "-";
    make(ofGone + "Abc123", 60);                                // removed
    make(ofGone + "Def456", 1);                                 // perhaps still being written
    // The parent of the test process is still running, so its temporary must survive however old
    // it is.
    make(".cge-" + std::to_string(getppid()) + "-Ghi789", 60);  // its process runs
    make(".cge-notes", 60);                                     // not one of ours
    make("draft.cge", 60);

    std::string error;
    // Writing any file in the folder is what triggers the cleanup.
    ASSERT_TRUE(Write(dir_ / "new.cge", "new", error)) << error;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_))
        names.push_back(entry.path().filename().string());
    std::vector<std::string> expected{".cge-" + std::to_string(getppid()) + "-Ghi789", ofGone + "Def456", ".cge-notes",
                                      "draft.cge", "new.cge"};
    // The process numbers decide the order of the first two.
    std::sort(names.begin(), names.end());
    // Sorting both sides removes the dependence on the directory listing order and on which
    // process number sorts first.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}

}  // namespace
