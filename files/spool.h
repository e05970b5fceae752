// Spools: what can be read only once (standard input, a pipe, a help
// file's member) kept in a temporary file, so that it can be read twice.
// A spool stops before it would leave its file system nearly full: it
// keeps a tenth of the file system free, or 1 GiB when that is less, so
// that an endless input (`yes | hpglprep -`) ends with a message instead
// of a full disk.
#ifndef HPGL_FILES_SPOOL_H
#define HPGL_FILES_SPOOL_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace files {

// The free space a spool leaves on a file system of that size, in bytes.
std::uint64_t spool_reserve(std::uint64_t file_system_size);

// Appends size bytes to the spool file open on fd; false, with the
// reason in `why`, when they can't be written or would leave too little
// free space.
bool spool_write(int fd, const void *data, std::size_t size, std::string &why);

// Copies everything that can be read from `from` into the spool file
// open on `to`. False, with the reason in `why`, on failure; `read_failed`
// tells a failed read from a failed write.
bool spool_copy(int from, int to, std::string &why, bool &read_failed);

}  // namespace files

#endif
