/*
 * Replaces output files whole: the content goes to a temporary file beside the target, and
 * commit() renames it into place. Until then the old file stays as it was, and a WholeFile
 * destroyed without commit() removes its temporary file. Devices and pipes are the exception and
 * are written directly. TempFile and copy_stream() handle plain scratch files and copies, and
 * failures are told through the error string, with its reason taken from errno.
 */
#include "files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace prep {

namespace {

std::string reason() { return std::strerror(errno); }

std::string temp_dir()
{
  const char *t = std::getenv("TMPDIR");
  return t && *t ? t : "/tmp";
}

// Makes a file from a template ending in XXXXXX; -1 on failure.
int make_temp(std::string &name)
{
  // mkstemp() writes the chosen name into its argument, so it gets a writable, terminated copy;
  // the caller's string changes only on success.
  std::vector<char> buf(name.begin(), name.end());
  buf.push_back('\0');
  const int fd = mkstemp(buf.data());
  if (fd >= 0)
    name = buf.data();
  return fd;
}

}  // namespace

WholeFile::~WholeFile()
{
  // A stream still open here means that commit() was never reached, so the unfinished output is
  // dropped.
  if (file_) {
    std::fclose(file_);
    if (!temp_.empty())
      std::remove(temp_.c_str());
  }
}

bool WholeFile::open(const std::string &path, std::string &error)
{
  path_ = path;
  temp_.clear();
  mode_ = 0;
  struct stat st;
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    // stat() succeeded and set no error, so the reason for the message is set by hand.
    errno = EISDIR;
    error = "cannot write " + path + ": " + reason();
    return false;
  }
  if (exists && !S_ISREG(st.st_mode)) {
    // A device or a pipe is written in place: renaming a file over it
    // would replace the device node or the pipe itself.
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
      error = "cannot write " + path + ": " + reason();
      return false;
    }
    return true;
  }
  if (exists) {
    // A link stays a link: the file it names is the one replaced, and it
    // keeps its permissions.
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved))
      path_ = resolved;
    mode_ = st.st_mode & 07777;
  }
  // Made in the target's own directory, after links are resolved, because rename() cannot cross
  // file systems.
  temp_ = path_ + ".XXXXXX";
  const int fd = make_temp(temp_);
  if (fd < 0) {
    error = "cannot write " + path + ": " + reason();
    temp_.clear();
    return false;
  }
  file_ = fdopen(fd, "wb");
  if (!file_) {
    // The message is built before close() and remove(), either of which may change errno.
    error = "cannot write " + path + ": " + reason();
    ::close(fd);
    std::remove(temp_.c_str());
    temp_.clear();
    return false;
  }
  return true;
}

bool WholeFile::commit(std::string &error)
{
  std::FILE *f = file_;
  // Cleared first, so that the destructor does not close the stream a second time.
  file_ = nullptr;
  const bool written = std::fflush(f) == 0 && !std::ferror(f);
  // fclose() may overwrite errno, so the flush's own reason is kept for the message.
  const int saved = errno;
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed) {
    errno = written ? errno : saved;
    error = "cannot write " + path_ + ": " + reason();
    if (!temp_.empty())
      std::remove(temp_.c_str());
    return false;
  }
  if (temp_.empty())
    return true;
  // The temporary file is made private; the output gets the mode of the
  // file it replaces, or the usual one.
  mode_t mode = mode_;
  if (!mode) {
    // The mask can only be read by setting it, so it is put back at once. With a mask of 022 a new
    // file gets 0644.
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  // Done before the rename, so the file has its final mode as soon as it appears under its final
  // name.
  chmod(temp_.c_str(), mode);
  if (std::rename(temp_.c_str(), path_.c_str()) != 0) {
    error = "cannot write " + path_ + ": " + reason();
    std::remove(temp_.c_str());
    return false;
  }
  return true;
}

bool write_whole(const std::string &path, const std::string &content, std::string &error)
{
  WholeFile f;
  if (!f.open(path, error))
    return false;
  // On a short write the destructor of `f` cleans up, and an existing regular file keeps its old
  // content.
  if (std::fwrite(content.data(), 1, content.size(), f.stream()) != content.size()) {
    error = "cannot write " + path + ": " + reason();
    return false;
  }
  return f.commit(error);
}

TempFile::~TempFile()
{
  if (!path_.empty() && !keep_)
    std::remove(path_.c_str());
}

bool TempFile::create(const std::string &stem, std::string &error)
{
  std::string name = temp_dir() + "/" + stem + ".XXXXXX";
  const int fd = make_temp(name);
  if (fd < 0) {
    error = "cannot make a temporary file in " + temp_dir() + ": " + reason();
    return false;
  }
  ::close(fd);
  // The empty file stays on disk to hold the name, and from here on the destructor removes it
  // unless it is to be kept.
  path_ = name;
  return true;
}

bool copy_stream(std::FILE *in, const std::string &to, std::string &error)
{
  // Opened in place, so a failed copy leaves in `to` whatever was written before the failure.
  std::FILE *out = std::fopen(to.c_str(), "wb");
  if (!out) {
    error = "cannot write " + to + ": " + reason();
    return false;
  }
  std::vector<char> buf(1 << 16);
  bool ok = true;
  std::size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), in)) > 0)
    if (std::fwrite(buf.data(), 1, n, out) != n) {
      ok = false;
      break;
    }
  if (std::ferror(in)) {
    error = "cannot read the standard input: " + reason();
    std::fclose(out);
    return false;
  }
  // Buffered bytes may reach the disk only at closing, so its result counts as part of the write.
  const bool closed = std::fclose(out) == 0;
  if (!ok || !closed) {
    error = "cannot write " + to + ": " + reason();
    return false;
  }
  return true;
}

}  // namespace prep
