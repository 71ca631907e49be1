// The shared output writer, where only a program using it can get: between its check of a target
// and its commit, someone else puts something different in the target's place.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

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

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every name in the folder with what it is, hidden names included.
std::map<std::string, std::string> Contents(const fs::path& folder)
{
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::directory_iterator(folder)) {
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

class AtomicOutputTest : public test_support::ScratchFolderTest {
protected:
};

TEST_F(AtomicOutputTest, WhatTookTheTargetsPlaceSinceTheCheckIsLeftAlone)
{
    struct Case {
        const char* Change;
        std::function<void(const fs::path&target)> Before, After;
    };
    const auto file = [](const fs::path& path) { std::ofstream(path) << "someone else's"; };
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Change);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        const fs::path target = dir_ / "output";
        c.Before(target);
        const OutputTarget checked = CheckOutputTarget(target.string());
        ASSERT_NE(checked.Kind, OutputKind::Refused) << checked.Reason;
        c.After(target);
        const auto changed = Contents(dir_);
        AtomicOutput output(checked);
        std::string error;
        ASSERT_TRUE(output.Stage("the result", error)) << error;

        EXPECT_FALSE(output.Commit(error));
        EXPECT_NE(error.find("cannot write " + target.string() + ": it was "), std::string::npos) << error;
        EXPECT_EQ(Contents(dir_), changed) << "no temporary file is left either";
    }
}

}  // namespace
