// The file toolkit as its callers use it: what a path that is no plain
// file is called, and the temporaries a signal removes.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "files/plain_file.h"
#include "files/temporaries.h"
#include "scratch_files.h"

namespace {

// What each kind of path that is no plain file is called, and that none
// opens.
TEST(PlainFile, WhatIsNoPlainFileIsNamed)
{
    const std::string folder = fresh_dir("plain-folder");
    const std::string fifo = folder + "/pipe", sock = folder + "/socket";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    const int listening = bound_socket(sock);
    ASSERT_GE(listening, 0) << std::strerror(errno);
    const struct {
        std::string path, why;
    } rows[] = {{folder, std::strerror(EISDIR)},
                {fifo, "not a regular file but a pipe"},
                {sock, "not a regular file but a socket"},
                {"/dev/null", "not a regular file but a device"},
                {folder + "/none", std::strerror(ENOENT)}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.path);
        std::string why;
        EXPECT_EQ(files::open_plain(row.path, why), -1);
        EXPECT_EQ(why, row.why);
        EXPECT_EQ(files::plain_failure(row.path), row.why);
    }
    close(listening);
    std::string why;
    const std::string plain = write_file("plain.txt", "x");
    const int fd = files::open_plain(plain, why);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(why, "");
    EXPECT_EQ(files::plain_failure(plain), "");
    close(fd);
}

// A program that makes and removes many temporaries in its life (a viewer
// reloading a plot again and again) still has the ones it holds removed
// by a signal: the places of those removed are taken again.
TEST(Temporaries, ASignalAfterManyComeAndGoneRemovesTheNewOnes)
{
    const std::string folder = fresh_dir("temporaries");
    const pid_t pid = fork();
    if (pid == 0) {
        files::remove_temporaries_on_signals();
        for (int i = 0; i < 200; ++i) {
            std::string name = folder + "/gone-XXXXXX";
            const int fd = files::make_temporary_file(name);
            if (fd < 0)
                _exit(2);
            close(fd);
            unlink(name.c_str());
            files::unlist_temporary(name);
        }
        std::string inner = folder + "/held-XXXXXX";
        if (!files::make_temporary_folder(inner))
            _exit(2);
        for (int i = 0; i < 3; ++i) {
            std::string name = inner + "/file-XXXXXX";
            const int fd = files::make_temporary_file(name);
            if (fd < 0)
                _exit(2);
            close(fd);
        }
        const std::string link = inner + "/link";
        if (symlink("/nowhere", link.c_str()) != 0)
            _exit(2);
        files::list_temporary_file(link);
        kill(getpid(), SIGTERM);
        _exit(3);  // not ended by the signal
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "wait status " << status;
    EXPECT_EQ(names_in(folder), std::vector<std::string>{}) << "the held files, the link and their folder";
}

}  // namespace
