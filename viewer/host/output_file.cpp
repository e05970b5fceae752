// Output files written aside and put in place whole.

#include "output_file.h"

#include <cairo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// The mask can only be read by setting it, hence the two calls. Needed because mkstemp makes files
// private to their owner; a mask of 022 gives 0644.
mode_t new_file_mode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// "plot.ps" gives "." and "/plot.ps" gives "/".
std::string directory_of(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

OutputFile::~OutputFile()
{
    discard();
}

void OutputFile::fail(int errno_value)
{
    // The first failure is kept, as later ones may only follow from it; an errno of 0 is told as
    // EIO.
    if (error_.empty())
        error_ = "cannot write " + path_ + ": " + std::strerror(errno_value ? errno_value : EIO);
}

bool OutputFile::open(const std::string &path)
{
    discard();
    path_ = path;
    final_ = path;
    error_.clear();
    closed_ = false;

    struct stat st;
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        fail(EISDIR);
        return false;
    }
    // A device or pipe is written directly; the empty temp_ then makes close skip the fsync and
    // commit the rename.
    if (exists && !S_ISREG(st.st_mode)) {
        file_ = std::fopen(path.c_str(), "wb");
        if (!file_)
            fail(errno);
        return file_ != nullptr;
    }
    if (exists) {
        char resolved[PATH_MAX];
        // Resolving links makes the rename replace the file a link points at, not the link.
        if (::realpath(path.c_str(), resolved))
            final_ = resolved;
    }
    // In the target's own directory, since rename does not work across file systems.
    temp_ = directory_of(final_) + "/." + base_of(final_) + ".XXXXXX";
    const int fd = ::mkstemp(temp_.data());
    if (fd < 0) {
        fail(errno);
        temp_.clear();
        return false;
    }
    ::fchmod(fd, exists ? (st.st_mode & 07777) : new_file_mode());
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        fail(errno);
        ::close(fd);
        discard();
        return false;
    }
    return true;
}

bool OutputFile::write(const void *data, std::size_t size)
{
    if (!file_ || !ok())
        return false;
    errno = 0;
    if (size > 0 && std::fwrite(data, 1, size, file_) != size)
        fail(errno);
    return ok();
}

bool OutputFile::close()
{
    // A repeated call returns the first one's result; closing what was never opened fails.
    if (closed_ || !file_)
        return ok() && closed_;
    errno = 0;
    if (std::fflush(file_) != 0)
        fail(errno);
    // The data is forced to disk before commit renames the file, so that a crash does not leave
    // the final name on incomplete contents.
    if (!temp_.empty() && ::fsync(fileno(file_)) != 0)
        fail(errno);
    errno = 0;
    if (std::fclose(file_) != 0)
        fail(errno);
    file_ = nullptr;
    closed_ = true;
    return ok();
}

bool OutputFile::commit()
{
    if (!close()) {
        discard();
        return false;
    }
    if (!temp_.empty()) {
        if (::rename(temp_.c_str(), final_.c_str()) != 0) {
            fail(errno);
            discard();
            return false;
        }
        // Forgotten once renamed, so that discard and the destructor do not try to unlink it.
        temp_.clear();
    }
    return true;
}

void OutputFile::discard()
{
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

cairo_status_t OutputFile::cairo_write(void *closure, const unsigned char *data, unsigned int length)
{
    auto *out = static_cast<OutputFile *>(closure);
    return out->write(data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}
