/*
 * Keeps the tests' files under one temporary directory and wraps the file calls they need. The
 * first use of scratch_dir makes the directory and registers its removal; scratch_path, fresh_dir
 * and both forms of write_file build on it, while the other helpers take any path. Names given by
 * a caller are used as they are, so tests that share a name share the file.
 */
#include "scratch_files.h"

#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

const std::string &scratch_dir()
{
    // Never destroyed, so that it is still there when the exit handler runs.
    static const std::string *dir = [] {
        // mkdtemp replaces the X's in place and returns a pointer to this local array, so the
        // template must be writable and the result is copied to a string.
        char tmpl[] = "/tmp/hpgltest-XXXXXX";
        const char *made = mkdtemp(tmpl);
        if (!made) {
            std::perror("mkdtemp");
            std::exit(2);
        }
        auto *path = new std::string(made);
        // Runs on a normal exit only: after _exit or a fatal signal the directory stays.
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(*dir, ignored);
        });
        return path;
    }();
    return *dir;
}

std::string scratch_path(const std::string &name)
{
    return scratch_dir() + "/" + name;
}

std::string put_file(const std::string &path, const std::string &content)
{
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

std::string write_file(const std::string &name, const std::string &content)
{
    return put_file(scratch_path(name), content);
}

std::string write_file(const std::string &content)
{
    // Gives file1, file2 and so on, counted over the whole program run.
    static int count = 0;
    return write_file("file" + std::to_string(++count), content);
}

std::string fresh_dir(const std::string &name)
{
    const std::string d = scratch_path(name);
    // If the directory is already there, mkdir fails and what it holds is kept.
    mkdir(d.c_str(), 0777);
    return d;
}

std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

bool name_exists(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> names_in(const std::string &folder)
{
    std::vector<std::string> names;
    if (DIR *d = opendir(folder.c_str())) {
        while (const dirent *e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        closedir(d);
    }
    // readdir gives names in no set order; sorting makes results comparable between runs.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> corpus_plots(const std::string &folder)
{
    std::vector<std::string> plots;
    for (const std::string &name : names_in(folder)) {
        const std::string path = folder + "/" + name;
        struct stat st;
        // stat follows links, so a link to a regular file counts as a plot and a subfolder does
        // not.
        if (name != "MANIFEST.md" && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            plots.push_back(path);
    }
    return plots;
}

int bound_socket(const std::string &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The terminating null must fit too: with the 108 bytes Linux gives sun_path, 107 characters
    // pass and 108 are refused.
    if (path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd >= 0 &&
        (bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 || listen(fd, 1) != 0)) {
        // close may change errno, and the caller is to see why bind or listen failed.
        const int saved = errno;
        close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}
