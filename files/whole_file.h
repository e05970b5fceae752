// Files the preparer's users need: an output written whole or not at all,
// and temporary files (a spool of standard input) that go when it ends.
#ifndef HPGL_FILES_WHOLE_FILE_H
#define HPGL_FILES_WHOLE_FILE_H

#include <cstdio>
#include <string>

#include "output_target.h"

namespace files {

// A file written under a temporary name beside its final one and renamed
// to it by commit(); removed if it is never committed, also by a signal.
// A device, a pipe or a name for an open descriptor is written in place,
// and a link's target is the file replaced (see output_target.h).
class WholeFile {
public:
    WholeFile() = default;
    ~WholeFile();
    WholeFile(const WholeFile &) = delete;
    WholeFile &operator=(const WholeFile &) = delete;

    // Opens the temporary file for `path`; false with `error` set if it can't.
    bool open(const std::string &path, std::string &error);
    std::FILE *stream() const { return file_; }
    // Closes the file and gives it its name; false with `error` set if it can't.
    bool commit(std::string &error);

private:
    std::FILE *file_ = nullptr;
    std::string path_;     // the output as named, or the file it replaces
    OutputTarget target_;  // where the bytes go
    std::string temp_;     // the temporary file, or empty when writing in place
};

// Writes `content` to `path` whole, or leaves no file there.
bool write_whole(const std::string &path, const std::string &content, std::string &error);

// A temporary file removed when the object ends, or by a signal that ends
// the program.
class TempFile {
public:
    TempFile() = default;
    ~TempFile();
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;

    // Creates an empty file in the temporary directory; false with `error` set.
    bool create(const std::string &stem, std::string &error);
    // Keeps the file when the object ends (the caller removes it).
    void keep() { keep_ = true; }
    const std::string &path() const { return path_; }

private:
    std::string path_;
    bool keep_ = false;
};

}  // namespace files

#endif
