// The files the program reads must be regular files, and a refusal says what the name is instead.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

#include "regular_file.h"
#include "scratch_folder.h"

namespace {

class RegularFileTest : public test_support::ScratchFolderTest {};

TEST_F(RegularFileTest, WhatIsNotARegularFileIsNamedForWhatItIs)
{
    // The regular case: a file with content, which should open and report no problem.
    std::ofstream(dir_ / "file") << "content";
    std::filesystem::create_directory(dir_ / "folder");
    // The FIFO is only created, never opened here, since opening it for reading would block until
    // a writer appears.
    ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (dir_ / "socket").string();
    // Strictly less, so that the terminating NUL that strcpy copies still fits in sun_path.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    // Binding is what creates the socket's name in the folder; the listening descriptor stays open
    // until the end of the test.
    ASSERT_EQ(bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    struct Case {
        std::string Path;
        std::string Problem;
    };
    const Case cases[] = {
        {(dir_ / "file").string(), ""},
        {(dir_ / "missing").string(), "it does not exist"},
        {(dir_ / "folder").string(), "it is a folder"},
        // Opened, these would wait for a writer or never end.
        {(dir_ / "fifo").string(), "it is a FIFO, not a file"},
        {"/dev/zero", "it is a device, not a file"},
        {socketPath, "it is a socket, not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path);
        // The check by name and the actual open must agree: a descriptor of zero or more goes with
        // an empty problem, and a refusal returns a negative one with the same text.
        EXPECT_EQ(RegularFileProblem(c.Path), c.Problem);
        std::string problem;
        const int fd = OpenRegularFile(c.Path, problem);
        EXPECT_EQ(fd >= 0, c.Problem.empty());
        EXPECT_EQ(problem, c.Problem);
        if (fd >= 0)
            close(fd);
    }
    close(listening);
}

}  // namespace
