// Where the viewer's plots come from: the plot field of each author data,
// standard input spooled once to a temporary file, and whether a plot can
// be opened before any window draws it.
#ifndef HPGL_VIEWER_HPGLVIEW_HPGLVIEW_SOURCES_H
#define HPGL_VIEWER_HPGLVIEW_HPGLVIEW_SOURCES_H

#include <string>
#include <vector>

struct HelpFile;

namespace viewer {

// The plot source an author data names, as the module reads it: the first
// word of the first field, at most 255 characters.
std::string plot_source(const std::string &author);

// The name a window title shows for the plot: the plot source without the
// baggage mark and folders; "stdin" for standard input.
std::string plot_title(const std::string &author);

// True when the author data's plot is standard input ("-").
bool reads_standard_input(const std::string &author);

// The author data with a plot of "-" replaced by the file that holds what
// standard input gave. Standard input is read once, at the first call, into
// a temporary file that is removed at exit; false, with a reason, when it
// can't be read or kept.
bool spool_standard_input(std::string *author, std::string *error);

// With --prepare, the author data with a plot that is a pipe (a named
// one, or the shell's <(...)) replaced by a file that holds what the pipe
// gave, read once into a temporary file removed at exit (a later call for
// the same pipe gives that file again); anything else stays. False, with
// a reason, when the pipe can't be read or kept. wait_for_writer: a named
// pipe that no program writes to yet is waited for, as any reader of a
// pipe waits; without it, as when the window is up, such a pipe has
// nothing to give, and that is the reason.
bool spool_pipe(std::string *author, std::string *error, bool wait_for_writer = true);

// Without --prepare a pipe is no plot the module reads, and its look at
// one takes what the pipe holds: what the plot's pipe gives is kept (as
// spool_pipe keeps it, without waiting for a writer), for when
// preparation is turned on.
void keep_pipe(const std::string &author);

// Why the author data's plot can't be opened, or "" when it can: a plain
// file is opened for reading (without waiting: a pipe, a device or a
// folder is no plot file), a !NAME member looked up in the help file.
std::string open_failure(const std::string &author, HelpFile *help_file);

// The author data that shows the plain file at path, as the Open dialog
// chooses it: the path itself when an author data carries it as it is;
// when it does not (a blank or ';' in it, a '!' or "-" for all of it,
// longer than the module keeps), a symbolic link to the file, of a plain
// name, in a temporary folder removed at exit. "" with the reason in
// *error when the file can't be opened or no such link can be made.
std::string author_for_file(const std::string &path, std::string *error);

// A file the viewer reads: what it is ("plot", "colour file", ...) and its
// name.
struct InputFile {
    std::string role;
    std::string path;
};

// The colour file an author data names: its second field's first word;
// "$HOME/.hpcolors" when there is no second field, "" when it is empty.
std::string colour_source(const std::string &author);

// Why the colour file the author data names in its second field can't be
// read, as a warning: the module then uses its default colours. "" when
// it can, and when the author data names none.
std::string colour_file_failure(const std::string &author);

// The plain files the windows of these author data read: plots and colour
// files.
std::vector<InputFile> plot_inputs(const std::vector<std::string> &author_data);

// The first of the outputs that is one of the inputs (the same file, by
// device and inode, whatever the names), as a one-line reason; "" when
// none is. An output of "-" is standard output, by the file it is open on.
std::string output_among_inputs(const std::vector<std::string> &outputs, const std::vector<InputFile> &inputs);

}  // namespace viewer

#endif
