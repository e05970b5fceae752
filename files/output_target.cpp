#include "output_target.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "standard_descriptors.h"
#include "temporaries.h"

namespace files {

namespace {

std::string base_of(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool on_proc(const std::string &folder)
{
    struct statfs fs;
    return ::statfs(folder.c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

// The descriptor that a link in /proc's descriptor folders stands for:
// N for /proc/self/fd/N or /proc/PID/fd/N of this process; -1 for any
// other link or file there.
int own_descriptor(const std::string &link)
{
    char *folder = ::realpath(folder_of(link).c_str(), nullptr);
    if (!folder)
        return -1;
    const bool own =
        std::string(folder) == "/proc/" + std::to_string(::getpid()) + "/fd" ||
        std::string(folder) == "/proc/" + std::to_string(::getpid()) + "/task/" + std::to_string(::gettid()) + "/fd";
    std::free(folder);
    const std::string base = base_of(link);
    if (!own || base.empty() || base.size() > 9 || base.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::atoi(base.c_str());
}

// Follows path's chain of links while none of them lies on /proc. The
// descriptor it names (see own_descriptor), -2 for another file on
// /proc, -1 when the chain never reaches /proc.
int descriptor_named(const std::string &path)
{
    std::string at = path;
    for (int hops = 0; hops < 40; ++hops) {
        if (on_proc(folder_of(at)))
            return own_descriptor(at) >= 0 ? own_descriptor(at) : -2;
        struct stat st;
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return -1;
        char target[PATH_MAX];
        const ssize_t n = ::readlink(at.c_str(), target, sizeof target - 1);
        if (n <= 0)
            return -1;
        target[n] = '\0';
        at = target[0] == '/' ? std::string(target) : folder_of(at) + "/" + target;
    }
    return -1;
}

}  // namespace

std::string folder_of(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

OutputTarget output_target(const std::string &path, const char *stem)
{
    OutputTarget t;
    t.file = path;
    t.descriptor = descriptor_named(path);
    if (t.descriptor >= 0)
        return t;
    struct stat st;
    t.exists = ::stat(path.c_str(), &st) == 0;
    if (!t.exists && errno != ENOENT) {
        t.error = std::strerror(errno);
        return t;
    }
    if (t.descriptor == -2 || (t.exists && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))) {
        t.descriptor = -1;
        t.in_place = true;
        return t;
    }
    t.descriptor = -1;
    if (t.exists && S_ISDIR(st.st_mode)) {
        t.error = std::strerror(EISDIR);
        return t;
    }
    if (t.exists) {
        // A read-only file is refused as the shell's `>` refuses it, and
        // for root as well when its permissions let no one write it.
        if (::access(path.c_str(), W_OK) != 0) {
            t.error = std::strerror(errno);
            return t;
        }
        if ((st.st_mode & 0222) == 0) {
            t.error = std::strerror(EACCES);
            return t;
        }
        // A link stays a link: the file it names is the one replaced, and it
        // keeps its permissions.
        if (char *resolved = ::realpath(path.c_str(), nullptr)) {
            t.file = resolved;
            std::free(resolved);
        }
        t.mode = st.st_mode & 07777;
        t.owner = st.st_uid;
        t.group = st.st_gid;
        t.linked = st.st_nlink > 1;
    }
    t.temp = folder_of(t.file) + "/." + stem + "-XXXXXX";
    return t;
}

int open_output(OutputTarget &t, std::string &why)
{
    if (!t.error.empty()) {
        why = t.error;
        return -1;
    }
    int fd;
    if (t.descriptor >= 0) {
        fd = standard_descriptor_was_closed(t.descriptor) ? -1 : ::fcntl(t.descriptor, F_DUPFD_CLOEXEC, 3);
        if (fd < 0)
            errno = EBADF;
    } else if (t.in_place) {
        // O_NONBLOCK: a named pipe that no program reads is refused (ENXIO)
        // instead of waited on for ever; the descriptor then blocks as usual.
        fd = ::open(t.file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
        if (fd < 0 && errno == ENXIO) {
            why = "it is a pipe that no program reads";
            return -1;
        }
        const int flags = fd >= 0 ? ::fcntl(fd, F_GETFL) : 0;
        if (fd >= 0 && (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)) {
            ::close(fd);
            fd = -1;
        }
    } else {
        fd = make_temporary_file(t.temp);
    }
    if (fd < 0)
        why = std::strerror(errno);
    return fd;
}

namespace {

mode_t new_file_mode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Writes the temporary file's bytes over the file itself, which keeps its
// names, owner, group and permissions.
bool write_over(const OutputTarget &t, std::string &why)
{
    const int from = ::open(t.temp.c_str(), O_RDONLY | O_CLOEXEC);
    const int to = from < 0 ? -1 : ::open(t.file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
    bool ok = from >= 0 && to >= 0;
    char buffer[65536];
    while (ok) {
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        for (ssize_t done = 0; ok && done < n;) {
            const ssize_t w = ::write(to, buffer + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            ok = w > 0;
            done += ok ? w : 0;
        }
    }
    if (ok && ::fsync(to) != 0)
        ok = false;
    if (!ok)
        why = std::strerror(errno ? errno : EIO);
    if (to >= 0 && ::close(to) != 0 && ok) {
        why = std::strerror(errno);
        ok = false;
    }
    if (from >= 0)
        ::close(from);
    return ok;
}

}  // namespace

bool put_in_place(const OutputTarget &t, std::string &why)
{
    // The new file takes the replaced one's owner and group (root may give
    // any; another user only himself and a group of his), then its
    // permissions, which a change of owner may have cut.
    const bool over = t.exists && (t.linked || ::chown(t.temp.c_str(), t.owner, t.group) != 0);
    bool ok = true, renamed = false;
    if (over) {
        ok = write_over(t, why);
    } else if (::chmod(t.temp.c_str(), t.exists ? t.mode : new_file_mode()) != 0 ||
               !(renamed = ::rename(t.temp.c_str(), t.file.c_str()) == 0)) {
        why = std::strerror(errno);
        ok = false;
    }
    const int saved = errno;
    if (!renamed)
        ::unlink(t.temp.c_str());
    unlist_temporary(t.temp);
    errno = saved;
    return ok;
}

bool same_output(const std::string &a, const std::string &b)
{
    struct stat x, y;
    const bool have_a = ::stat(a.c_str(), &x) == 0, have_b = ::stat(b.c_str(), &y) == 0;
    if (have_a && have_b)
        return x.st_dev == y.st_dev && x.st_ino == y.st_ino;
    if (have_a != have_b)
        return false;
    // Neither is there: the same last name in the same folder.
    auto place = [](const std::string &path) {
        char *folder = ::realpath(folder_of(path).c_str(), nullptr);
        const std::string where = folder ? std::string(folder) + "/" + base_of(path) : path;
        std::free(folder);
        return where;
    };
    return place(a) == place(b);
}

bool is_standard_output(const std::string &path)
{
    if (descriptor_named(path) == 1)
        return true;
    struct stat a, b;
    return ::stat(path.c_str(), &a) == 0 && ::fstat(1, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace files
