// An output file that is either whole or absent. The bytes go to a
// temporary file in the target's directory (.hpglview-XXXXXX, removed
// also by a signal that ends the program), which replaces the target (by
// rename) only when every byte is written and the file is closed without
// an error; a failure, a crash or a kill before that leaves the target as
// it was. Two writers of the same target never interleave: the last to
// finish wins, whole.
//
// The replaced file's owner, group and permissions are kept, and a file
// of several names is written over in place at the end; a device, a
// named pipe or a name for an open descriptor (/dev/stdout, /dev/fd/N)
// is written directly, and a read-only file is refused (see
// output_target.h). A symbolic link is followed, so the link stays and
// its file is replaced.
#ifndef HPGL_FILES_OUTPUT_FILE_H
#define HPGL_FILES_OUTPUT_FILE_H

#include <cstddef>
#include <cstdio>
#include <string>

#include "output_target.h"

namespace files {

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();  // discards what was not committed
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    // Starts the output to path; false, with error() set, when no
    // temporary file can be made there.
    bool open(const std::string &path);
    // Appends bytes; false once anything failed (the first failure is
    // kept in error()).
    bool write(const void *data, std::size_t size);
    // Flushes and closes the temporary file, keeping it aside; commit()
    // then puts it in place. False, with error() set, on any failure.
    bool close();
    // Closes if needed and renames the file over the target.
    bool commit();
    // Removes the temporary file; the target stays as it was.
    void discard();

    // Fails the output for the reason errno_value, as a failed write
    // would: for a part of the output that was kept elsewhere until it
    // could be written, and could not be kept.
    void fail(int errno_value);

    bool ok() const { return error_.empty(); }
    const std::string &error() const { return error_; }
    const std::string &path() const { return path_; }

private:
    std::string path_;     // the target as named
    OutputTarget target_;  // where the bytes go
    std::string temp_;     // empty when writing directly
    std::FILE *file_ = nullptr;
    bool closed_ = false;
    std::string error_;
};

}  // namespace files

#endif
