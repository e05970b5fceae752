// Where an output the user names goes. A plain file (or the file a link
// names) is replaced whole: the bytes go to a temporary file beside it,
// of a short name of its own so that any name the folder takes works,
// which is renamed over it at the end and takes the replaced file's
// owner, group and permissions. A file that is there under more than one
// name (hard links), or whose owner or group the program can't give the
// new file, is instead written over at the end from the finished
// temporary file, so that every name and its owner see the new bytes. A
// read-only file is refused for every user, root too: one that the
// caller may not write, or that no one may (no w in its permissions).
//
// A device or a pipe can't be replaced and is written in place; a named
// pipe that no program reads is refused rather than waited on. So is a
// name for a descriptor the program has open (/dev/stdout, /dev/fd/N,
// /proc/self/fd/N) written in place: the descriptor itself is written, as
// the shell's redirection set it up (appending, for `>>`), never the file
// it happens to point at.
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
    uid_t owner = 0;        // owner
    gid_t group = 0;        // and group
    bool linked = false;    // and more names than one
    std::string temp;       // the temporary name beside it, ending in XXXXXX
};

// Where output named path goes, its temporary files named .STEM-XXXXXX.
OutputTarget output_target(const std::string &path, const char *stem);

// Opens the output for writing; -1 with `why` set when it can't. For a
// plain file this makes the temporary file (listed for removal on a
// signal), whose name replaces target.temp.
int open_output(OutputTarget &target, std::string &why);

// Puts the finished temporary file (target.temp, closed) in place of the
// plain file target.file, with the replaced file's owner, group and
// permissions, or the usual permissions for a new file; false, with `why`
// set, when it can't. The temporary file is gone either way.
bool put_in_place(const OutputTarget &target, std::string &why);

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
