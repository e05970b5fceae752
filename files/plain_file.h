// Paths the programs' users name as input: a plot, a help file, a module.
// Only a plain file is read where it is. Opening one never waits: a named
// pipe with no writer or a device is found out by its type, not by trying
// to read it.
#ifndef HPGL_FILES_PLAIN_FILE_H
#define HPGL_FILES_PLAIN_FILE_H

#include <sys/types.h>

#include <string>

namespace files {

// Why a file of this type is no plain file ("Is a directory", "not a
// regular file but a pipe", ...); "" for a plain file.
std::string not_plain(mode_t mode);

// True for a named pipe, which can be read once, in order. A socket is no
// pipe: a path can't open it.
bool is_pipe(mode_t mode);

// Opens the plain file at path for reading, with a descriptor that blocks
// as usual; -1, with the reason in `why`, when it is missing, unreadable
// or no plain file.
int open_plain(const std::string &path, std::string &why);

// Why the plain file at path can't be read, or "" when it can.
std::string plain_failure(const std::string &path);

}  // namespace files

#endif
