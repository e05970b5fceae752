// The viewer program's options and resources: its own options, read from
// the command line; the X toolkit's standard options, passed on to the
// toolkit; and the application resources of the class Hpglview, which the
// options override.
#ifndef HPGL_VIEWER_HPGLVIEW_HPGLVIEW_OPTIONS_H
#define HPGL_VIEWER_HPGLVIEW_HPGLVIEW_OPTIONS_H

#include <X11/Intrinsic.h>

#include <string>
#include <vector>

#include "viewer/services/printer/print_formats.h"

namespace viewer {

constexpr const char *kClass = "Hpglview";

enum class Preparation { automatic, always, never };

struct Options {
    std::string help_file;
    bool size_given = false;  // by --size or the plotSize resource: the plots keep that size
    int width = 800;
    int height = 520;
    std::string print;    // "-" is standard output
    std::string printer;  // --printer: the lp destination the print is sent to
    bool format_given = false;
    PrintFormat print_format = PrintFormat::pdf;
    bool paper_given = false;  // else the paper resource
    PaperSize paper = kA4;
    int dpi = 96;
    bool fit_page = false;  // printed windows fill the page, else 96 pixels per inch
    std::string snapshot;
    std::string module;
    // Whether a plot goes through the preparer before the module reads it:
    // when it holds what the module does not read, every plot, or none.
    Preparation preparation = Preparation::automatic;
    bool preparation_given = false;  // by --prepare or --raw, else the preparePlots resource
    bool watch = true;               // the window reads the plots again when their files change (resource watchFiles)
    int page = 0;                    // --page N: the page of every plot; 0: all (printing), the first (window)
    std::vector<std::string> author_data;
    // For each author data: the path of --file it shows, or "" for author
    // data given as it is.
    std::vector<std::string> file_paths;
    // The toolkit's options with their values, in the order given.
    std::vector<std::string> toolkit_args;
    std::string display;  // the value of -display, if given
};

// Reads the command line. -h, --help and --version print and exit 0; bad
// usage, an unknown option among them, exits 2 with a one-line message.
Options parse_options(int argc, char **argv);

// Opens the toolkit on the display the options name (or DISPLAY) with the
// toolkit's options, the app-defaults file of the class and the built-in
// fallback resources; sets *app and returns the application shell, or null
// when the display can't be opened.
Widget open_toolkit(const Options &o, const char *program, XtAppContext *app);

// Reads the application resources from the shell and fills in what the
// command line did not give: the plot size and the paper.
void apply_resources(Widget shell, Options *o);

// True when the user's resources set the shell's resource `name` (such as
// "title" or "geometry"), by the command line or the resource files.
bool shell_resource_given(Widget shell, const char *name);

// The usage text of --help.
std::string usage_text();

// Ends the program with a one-line message on standard error.
[[noreturn]] void fail(int status, const std::string &message);
[[noreturn]] void usage_error(const std::string &message);

// A format name of --format ("pdf", "ps", ...); false for one the printer
// does not write.
bool print_format_named(const std::string &name, PrintFormat *format);
// The format names the printer writes, each after prefix, such as "pdf,
// ps, svg or png" (last_separator " or ") or "pdf|ps|svg|png" ("|").
std::string print_format_names(const char *prefix, const char *last_separator);

}  // namespace viewer

#endif
