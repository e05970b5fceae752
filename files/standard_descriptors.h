// Standard input, output and error that the program was started without.
// A closed descriptor 0, 1 or 2 would be taken by the next file the
// program opens (an X connection, a spool), which would then be read or
// written as a standard stream; so /dev/null fills each one at start, and
// the program remembers which were closed.
#ifndef HPGL_FILES_STANDARD_DESCRIPTORS_H
#define HPGL_FILES_STANDARD_DESCRIPTORS_H

namespace files {

// Opens /dev/null on each of descriptors 0 to 2 that is closed. Called
// first thing in main.
void fill_closed_standard_descriptors();

// True when descriptor fd (0 to 2) was closed when the program started.
bool standard_descriptor_was_closed(int fd);

}  // namespace files

#endif
