#include "plain_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace files {

std::string not_plain(mode_t mode)
{
    if (S_ISREG(mode))
        return "";
    if (S_ISDIR(mode))
        return std::strerror(EISDIR);
    if (S_ISFIFO(mode))
        return "not a regular file but a pipe";
    if (S_ISSOCK(mode))
        return "not a regular file but a socket";
    return "not a regular file but a device";
}

bool is_pipe(mode_t mode)
{
    return S_ISFIFO(mode);
}

int open_plain(const std::string &path, std::string &why)
{
    // O_NONBLOCK: opening a named pipe or a device must not wait for a
    // writer or a carrier; a plain file reads the same either way, and its
    // descriptor is made blocking again below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // A socket can't be opened (ENXIO) and is no file to read either.
        struct stat st;
        const int saved = errno;
        why = saved == ENXIO && ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) ? not_plain(st.st_mode)
                                                                                       : std::strerror(saved);
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        why = std::strerror(errno);
        ::close(fd);
        return -1;
    }
    why = not_plain(st.st_mode);
    const int flags = ::fcntl(fd, F_GETFL);
    if (why.empty() && (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0))
        why = std::strerror(errno);
    if (!why.empty()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string plain_failure(const std::string &path)
{
    std::string why;
    const int fd = open_plain(path, why);
    if (fd >= 0)
        ::close(fd);
    return why;
}

}  // namespace files
