/*
 * Writes an output through a stdio stream and cleans up what a failure leaves. open() must succeed
 * before stream() or commit() is used, and commit() ends the object's hold on the stream. An empty
 * temp_ means the bytes go straight to the output, so there is nothing to rename or remove.
 */
#include "whole_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "output_target.h"
#include "temporaries.h"

namespace files {

namespace {

std::string reason()
{
    // Reads errno, so it has to run before any cleanup call that could change it.
    return std::strerror(errno);
}

}  // namespace

WholeFile::~WholeFile()
{
    if (file_) {
        std::fclose(file_);
        if (!temp_.empty()) {
            std::remove(temp_.c_str());
            unlist_temporary(temp_);
        }
    }
}

bool WholeFile::open(const std::string &path, std::string &error)
{
    path_ = path;
    temp_.clear();
    target_ = output_target(path, "hpglprep");
    std::string why;
    const int fd = open_output(target_, why);
    if (fd < 0) {
        error = "cannot write " + path + ": " + why;
        return false;
    }
    // From here on messages name the file being replaced, which may differ from the name given.
    if (target_.descriptor < 0 && !target_.in_place) {
        path_ = target_.file;
        temp_ = target_.temp;
    }
    file_ = fdopen(fd, "wb");
    if (!file_) {
        error = "cannot write " + path + ": " + reason();
        ::close(fd);
        // With file_ null the destructor does nothing, so the temporary file is removed here.
        if (!temp_.empty()) {
            std::remove(temp_.c_str());
            unlist_temporary(temp_);
            temp_.clear();
        }
        return false;
    }
    return true;
}

bool WholeFile::commit(std::string &error)
{
    std::FILE *f = file_;
    // The destructor will now neither close the stream again nor remove the temporary file, so the
    // failure path below does that itself.
    file_ = nullptr;
    // ferror() catches an earlier write that failed even if this last flush succeeds.
    const bool written = std::fflush(f) == 0 && !std::ferror(f);
    const int saved = errno;
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        // fclose() may have changed errno, so a failed flush gets its own value back.
        errno = written ? errno : saved;
        error = "cannot write " + path_ + ": " + reason();
        if (!temp_.empty()) {
            std::remove(temp_.c_str());
            unlist_temporary(temp_);
        }
        return false;
    }
    if (temp_.empty())
        return true;
    std::string why;
    if (!put_in_place(target_, why)) {
        error = "cannot write " + path_ + ": " + why;
        return false;
    }
    return true;
}

bool write_whole(const std::string &path, const std::string &content, std::string &error)
{
    WholeFile f;
    if (!f.open(path, error))
        return false;
    if (std::fwrite(content.data(), 1, content.size(), f.stream()) != content.size()) {
        error = "cannot write " + path + ": " + reason();
        // The destructor of f closes the stream and removes the temporary file.
        return false;
    }
    return f.commit(error);
}

TempFile::~TempFile()
{
    if (!path_.empty() && !keep_) {
        std::remove(path_.c_str());
        unlist_temporary(path_);
    }
}

bool TempFile::create(const std::string &stem, std::string &error)
{
    std::string name = temporary_folder() + "/" + stem + ".XXXXXX";
    const int fd = make_temporary_file(name);
    if (fd < 0) {
        error = "cannot make a temporary file in " + temporary_folder() + ": " + reason();
        return false;
    }
    ::close(fd);
    // Set only on success, so the destructor has nothing to remove after a failed create().
    path_ = name;
    return true;
}

}  // namespace files
