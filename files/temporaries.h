// The temporary files and folders of a run, listed so that a signal that
// ends the program (Ctrl+C, kill, a hang-up, a closed pipe) removes them
// before it ends, as an ordinary exit does. The list is read by the
// signal handler, so it is a fixed table that needs no allocation there.
#ifndef HPGL_FILES_TEMPORARIES_H
#define HPGL_FILES_TEMPORARIES_H

#include <string>

namespace files {

// Where temporary files go: $TMPDIR, else /tmp.
std::string temporary_folder();

// Has every signal whose default action ends the program (SIGHUP,
// SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGTERM, SIGUSR1, SIGUSR2, SIGPOLL,
// SIGPROF, SIGVTALRM, SIGXCPU, SIGXFSZ, SIGPWR, SIGSTKFLT and the
// real-time signals; not the faults) remove the listed files, then
// folders, and end the program as the signal does by default. A signal
// the program was started ignoring stays ignored. Called at start.
void remove_temporaries_on_signals();

// Makes a new file from a name ending in XXXXXX (mkstemp) and lists it;
// its descriptor, or -1 with errno set.
int make_temporary_file(std::string &name);

// Makes a new folder from a name ending in XXXXXX (mkdtemp) and lists it;
// false with errno set.
bool make_temporary_folder(std::string &name);

// Lists a file made in another way (a link); it is removed before the
// folders are.
void list_temporary_file(const std::string &path);

// Takes a path off the list: it was removed, or renamed into place.
void unlist_temporary(const std::string &path);

}  // namespace files

#endif
