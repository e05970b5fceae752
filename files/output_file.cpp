// Output files written aside and put in place whole.

#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "output_target.h"
#include "temporaries.h"

namespace files {

OutputFile::~OutputFile()
{
    discard();
}

void OutputFile::fail(int errno_value)
{
    // The first failure is the one kept; an errno_value of 0, from a call that failed without
    // setting errno, is reported as EIO.
    if (error_.empty())
        error_ = "cannot write " + path_ + ": " + std::strerror(errno_value ? errno_value : EIO);
}

bool OutputFile::open(const std::string &path)
{
    discard();
    path_ = path;
    error_.clear();
    closed_ = false;

    target_ = output_target(path, "hpglview");
    std::string why;
    const int fd = open_output(target_, why);
    if (fd < 0) {
        error_ = "cannot write " + path_ + ": " + why;
        return false;
    }
    // Taken after open_output, which has filled in the XXXXXX. An empty temp_ means direct output:
    // close() then skips the fsync and commit() has nothing to put in place.
    if (target_.descriptor < 0 && !target_.in_place)
        temp_ = target_.temp;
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
    if (closed_ || !file_)
        return ok() && closed_;
    errno = 0;
    if (std::fflush(file_) != 0)
        fail(errno);
    // Synced before commit() renames, so a crash can't leave the target's name on a file whose
    // bytes never reached the disk; fsync on a pipe would fail with EINVAL.
    if (!temp_.empty() && ::fsync(fileno(file_)) != 0)
        fail(errno);
    errno = 0;
    if (std::fclose(file_) != 0)
        fail(errno);
    // fclose releases the stream even when it fails, so discard() must not close it again.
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
        std::string why;
        const bool placed = put_in_place(target_, why);
        // The temporary file is gone whether or not this worked, so the destructor must not unlink
        // that name later.
        temp_.clear();
        if (!placed) {
            if (error_.empty())
                error_ = "cannot write " + path_ + ": " + why;
            return false;
        }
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
        unlist_temporary(temp_);
        temp_.clear();
    }
}

}  // namespace files
