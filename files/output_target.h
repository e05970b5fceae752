// Where an output the user names goes. A plain file (or the file a link
// names) is replaced whole: the bytes go to a temporary file beside it,
// of a short name of its own so that any name the folder takes works,
// which is renamed over it at the end. A device or a pipe can't be
// replaced and is written in place. So is a name for a descriptor the
// program has open (/dev/stdout, /dev/fd/N, /proc/self/fd/N): the
// descriptor itself is written, as the shell's redirection set it up
// (appending, for `>>`), never the file it happens to point at.
#ifndef HPGL_FILES_OUTPUT_TARGET_H
#define HPGL_FILES_OUTPUT_TARGET_H

#include <sys/types.h>

#include <string>

namespace files {

struct OutputTarget {
    std::string error;      // not empty: the output can't be written, and why
    int descriptor = -1;    // >= 0: write (a duplicate of) this open descriptor
    bool in_place = false;  // a device, a pipe: open it and write
    std::string file;       // otherwise: the plain file to replace, or make
    bool exists = false;    // that file is there already
    mode_t mode = 0;        // and has these permissions
    std::string temp;       // the temporary name beside it, ending in XXXXXX
};

// Where output named path goes, its temporary files named .STEM-XXXXXX.
OutputTarget output_target(const std::string &path, const char *stem);

// Opens the output for writing; -1 with `why` set when it can't. For a
// plain file this makes the temporary file (listed for removal on a
// signal), whose name replaces target.temp.
int open_output(OutputTarget &target, std::string &why);

// The folder a path names its file in: "." for a bare name.
std::string folder_of(const std::string &path);

// True when outputs to a and b land in one file: the same file, by any
// name or link, or, when either is not there yet, the same name in the
// same folder ("x" and "./x").
bool same_output(const std::string &a, const std::string &b);

// True when output to path lands where standard output goes.
bool is_standard_output(const std::string &path);

}  // namespace files

#endif
