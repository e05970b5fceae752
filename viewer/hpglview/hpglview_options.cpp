// The viewer program's options and resources.

#include "hpglview_options.h"

#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#ifndef HPGLVIEW_VERSION
// Used when the build defines no version; --version then prints "hpglview unknown".
#define HPGLVIEW_VERSION "unknown"
#endif

namespace viewer {

namespace {

// An option of the command line. The help texts are those of --help; the
// man page describes each one at length.
struct Option {
    // Compared whole with the argument, dashes included: "-display" is an option and "--display"
    // is not.
    const char *name;
    // It is the placeholder in the help text, and it also tells parse_options whether the option
    // takes a value.
    const char *value;  // null: the option takes none
    const char *help;
};

// The program's own options.
constexpr Option kOwnOptions[] = {
    {"--help-file", "FILE.zip", "the help file whose members the !NAME plots are"},
    {"--file", "PATH", "also show the file at PATH, whatever its name (repeatable)"},
    {"--size", "WxH", "size of each embedded window (default 800x520)"},
    {"--print", "OUT", "print every window into OUT and exit; - is standard output"},
    {"--format", "FORMAT", "the format of --print, when not OUT's extension"},
    {"--paper", "NAME", "a4, letter, a3 or legal, for --print (default a4)"},
    {"--dpi", "N", "resolution of PNG pages (default 96)"},
    {"--fit-page", nullptr, "print each window as large as the page takes it, not at 96 px/in"},
    {"--snapshot", "OUT.png", "show the windows, capture them into OUT.png, exit"},
    {"--module", "PATH", "the plot module (default: hpgl.so beside hpglview)"},
    {"--printer", "NAME", "print every window (as PDF) and send it to the lp destination NAME, then exit"},
    {"--page", "N", "show (or print) page N of every plot; --print prints every page without it"},
    {"--prepare", nullptr, "prepare every plot as hpglprep does, not only those that need it"},
    {"--raw", nullptr, "prepare no plot: show what the module alone draws"},
    {"--help", nullptr, "this text"},
    {"--version", nullptr, "the version"},
};

// The X toolkit's standard options that the program passes on to it.
constexpr Option kToolkitOptions[] = {
    {"-display", "DISPLAY", "the X server to show the windows on"},
    {"-geometry", "GEOMETRY", "the window's size and place, such as 640x480+200+100"},
    {"-title", "TEXT", "the window's title (default: the plots' names)"},
    {"-name", "NAME", "the name the resources are looked up under"},
    {"-xrm", "RESOURCE", "a resource line, such as \"*plotSize: 640x416\""},
    {"-bg", "COLOUR", "the background of the window's own widgets"},
    {"-background", "COLOUR", "the same as -bg"},
    {"-fg", "COLOUR", "the foreground of the window's own widgets"},
    {"-foreground", "COLOUR", "the same as -fg"},
    {"-fn", "FONT", "the font of the window's own widgets"},
    {"-font", "FONT", "the same as -fn"},
    {"-iconic", nullptr, "start as an icon"},
    {"-synchronous", nullptr, "X requests one at a time, for debugging"},
    {"-xnllanguage", "LANG", "the language for the resource files"},
};

// Motif's widgets take their font from fontList, not from the font
// resource that the toolkit's -fn sets.
XrmOptionDescRec kOptionTable[] = {
    {const_cast<char *>("-fn"), const_cast<char *>("*fontList"), XrmoptionSepArg, nullptr},
    {const_cast<char *>("-font"), const_cast<char *>("*fontList"), XrmoptionSepArg, nullptr},
};

// The built-in resources: the app-defaults file, made into strings at the
// build. They hold when no app-defaults file is found.
const char *const kFallbackResources[] = {
#include "hpglview_fallback.inc"
    nullptr,
};

// The toolkit fills this by the offsets and sizes in kResources, so a field's type and its entry
// there must change together. The strings are the toolkit's and are not freed here.
struct AppResources {
    // Null when no resource sets it, which leaves the size of the options in force.
    String plot_size;
    String paper;
    // Null when not set, as plot_size is; the choice in the options then stands.
    String prepare_plots;
    Boolean watch_files;
};

// plotSize and preparePlots have a null default so that apply_resources can tell "not given" from
// a value, while paper falls back to "a4". The immediate type of watchFiles means that the default
// is the value itself, not a pointer to it.
XtResource kResources[] = {
    {const_cast<char *>("plotSize"), const_cast<char *>("PlotSize"), const_cast<char *>(XtRString), sizeof(String),
     offsetof(AppResources, plot_size), const_cast<char *>(XtRString), nullptr},
    {const_cast<char *>("paper"), const_cast<char *>("Paper"), const_cast<char *>(XtRString), sizeof(String),
     offsetof(AppResources, paper), const_cast<char *>(XtRString), const_cast<char *>("a4")},
    {const_cast<char *>("preparePlots"), const_cast<char *>("PreparePlots"), const_cast<char *>(XtRString),
     sizeof(String), offsetof(AppResources, prepare_plots), const_cast<char *>(XtRString), nullptr},
    {const_cast<char *>("watchFiles"), const_cast<char *>("WatchFiles"), const_cast<char *>(XtRBoolean),
     sizeof(Boolean), offsetof(AppResources, watch_files), const_cast<char *>(XtRImmediate),
     reinterpret_cast<XtPointer>(True)},
};

// Reads a whole decimal number within low and high. *value is written on success alone, so a
// caller's default survives a refused text.
bool parse_int(const std::string &text, int low, int high, int *value)
{
    // strtol would skip leading blanks and take a sign; asking for a digit first refuses " 5",
    // "+5" and "-5".
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0])))
        return false;
    char *end = nullptr;
    // strtol reports an overflow through errno but never clears it, so an old error would
    // otherwise refuse a good number.
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    // *end is not 0 when something follows the digits, as in "96dpi". The range is checked while
    // the value is still a long, before it is narrowed to int.
    if (errno || *end || v < low || v > high)
        return false;
    *value = static_cast<int>(v);
    return true;
}

// Both outputs are written together or not at all, so a text with one good half changes nothing.
bool parse_size(const std::string &text, int *width, int *height)
{
    // The first x divides the text: "800x520" gives "800" and "520", while "800x520x3" leaves
    // "520x3", which parse_int refuses. A capital X is not a divider.
    const std::size_t x = text.find('x');
    int w = 0, h = 0;
    if (x == std::string::npos || !parse_int(text.substr(0, x), 1, 16000, &w) ||
        !parse_int(text.substr(x + 1), 1, 16000, &h))
        return false;
    *width = w;
    *height = h;
    return true;
}

// The option of the table named so, or null.
template <std::size_t N>
const Option *find_option(const Option (&table)[N], const std::string &name)
{
    // Names must match exactly; an abbreviated option is not found.
    for (const Option &o : table)
        if (name == o.name)
            return &o;
    return nullptr;
}

// True when path names a regular file (through links): a pipe or a
// device given as a plot stays author data, which reads it as such.
bool names_plain_file(const std::string &path)
{
    // "-" is ruled out before stat, so a file that happens to have that name does not take the
    // place of standard input.
    struct stat st;
    return path != "-" && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Stores the options that take a value; parse_options deals with the others itself. Given twice,
// an option keeps its last value, except --file, which adds a plot each time. usage_error ends the
// program, so the assignment after a check is reached with an accepted value.
void set_own_option(Options &o, const std::string &name, const std::string &value)
{
    if (name == "--help-file") {
        if (value.empty())
            usage_error("--help-file wants the path of a help file, not an empty name");
        o.help_file = value;
    } else if (name == "--file") {
        // An empty one names no file, as a desktop launcher started
        // without a file gives it.
        if (!value.empty()) {
            // Both lists grow together, here and in parse_options, so that the same index means
            // the same plot in each.
            o.author_data.push_back(value);
            o.file_paths.push_back(value);
        }
    } else if (name == "--size") {
        if (!parse_size(value, &o.width, &o.height))
            usage_error("--size wants WIDTHxHEIGHT in pixels, such as 800x520, not \"" + value + "\"");
        // Keeps apply_resources from putting the plotSize resource over the size given here.
        o.size_given = true;
    } else if (name == "--print") {
        // An empty one would open the window, and a script that prints
        // with an empty variable would never end.
        if (value.empty())
            usage_error("--print wants a file, or - for standard output, not an empty name");
        o.print = value;
    } else if (name == "--format") {
        if (!print_format_named(value, &o.print_format))
            usage_error("--format is " + print_format_names("", " or ") + ", not \"" + value + "\"");
        // Tells check_options not to work the format out from the name of the output file.
        o.format_given = true;
    } else if (name == "--paper") {
        if (!paper_named(value, &o.paper))
            usage_error("--paper is a4, letter, a3 or legal, not \"" + value + "\"");
        o.paper_given = true;
    } else if (name == "--dpi") {
        if (!parse_int(value, 10, 2400, &o.dpi))
            usage_error("--dpi wants a number from 10 to 2400, not \"" + value + "\"");
    } else if (name == "--snapshot") {
        // Needed for the test alone: the format is read off the file's ending, and f is looked at
        // after the call has succeeded.
        PrintFormat f;
        if (!print_format_of(value, &f) || f != PrintFormat::png)
            usage_error("--snapshot wants a file ending in .png, not \"" + value + "\"");
        o.snapshot = value;
    } else if (name == "--printer") {
        if (value.empty())
            usage_error("--printer wants the name of an lp destination, not an empty name");
        o.printer = value;
    } else if (name == "--page") {
        // The range starts at 1 because check_options and apply_resources read a page of 0 as none
        // asked for.
        if (!parse_int(value, 1, 100000, &o.page))
            usage_error("--page wants a page number from 1, not \"" + value + "\"");
    } else if (name == "--module") {
        if (value.empty())
            usage_error("--module wants the path of the plot module, not an empty name");
        o.module = value;
    }
}

// The checks that need every option read.
void check_options(Options &o)
{
    // Without a plot the window opens with File > Open.
    if (o.author_data.empty() && (!o.print.empty() || !o.snapshot.empty() || !o.printer.empty()))
        usage_error("no plot given");
    // Both ask for a print, but one names a file and the other a destination, so neither could be
    // preferred.
    if (!o.printer.empty() && !o.print.empty())
        usage_error("--print and --printer go not together: a print goes into a file or to a printer");
    // The module draws every page of a plot at once; the preparer keeps one.
    if (o.page && o.preparation == Preparation::never)
        usage_error("--page and --raw go not together: only a prepared plot has pages");
    // --format goes before the file's extension. "-" has no extension to go by, so it needs
    // --format.
    if (!o.print.empty() && !o.format_given) {
        if (o.print == "-")
            usage_error("--print - wants --format " + print_format_names("", "|"));
        if (!print_format_of(o.print, &o.print_format))
            usage_error("--print wants a file ending in " + print_format_names(".", " or ") + ", or --format, not \"" +
                        o.print + "\"");
    }
    // Runs after the format is settled above, since it depends on it. With --format png, one plot
    // may go to standard output and two end the program here.
    if (o.print == "-" && one_page_per_file(o.print_format) && o.author_data.size() > 1)
        usage_error("standard output holds one page of " +
                    std::string(o.print_format == PrintFormat::png   ? "PNG"
                                : o.print_format == PrintFormat::svg ? "SVG"
                                                                     : "EPS") +
                    ", and there are " + std::to_string(o.author_data.size()) + " plots; print into a file");
}

// Ends the program after --help or --version: 0 when the text reached
// standard output, else 1 with the reason.
[[noreturn]] void exit_after_writing_standard_output()
{
    // Cleared so that a failure that leaves errno at 0 is reported as EIO rather than as some
    // older error.
    errno = 0;
    // Flushed by hand because exit would flush too, but would drop the error: a full disk would
    // then look like success.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        std::exit(0);
    fail(1, std::string("cannot write the standard output: ") + std::strerror(errno ? errno : EIO));
}

// The display named by -display, or DISPLAY.
std::string toolkit_display(const Options &o)
{
    // The option goes before the environment. With neither, the result is empty, and open_toolkit
    // passes null for the display's name.
    if (!o.display.empty())
        return o.display;
    const char *env = std::getenv("DISPLAY");
    return env ? env : "";
}

// The app-defaults file is looked for beside the program as well: in the
// build tree the program is viewer/hpglview/hpglview and the file
// viewer/share/X11/app-defaults/Hpglview; installed, bin/hpglview and
// share/X11/app-defaults/Hpglview. XFILESEARCHPATH, when set, is the
// user's and is left alone.
void find_app_defaults_beside_program()
{
    if (std::getenv("XFILESEARCHPATH"))
        return;
    char exe[PATH_MAX];
    // readlink writes no terminating 0, so one byte is held back for the one added below.
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return;
    exe[n] = 0;
    std::string dir = exe;
    // "/usr/bin/hpglview" becomes "/usr/bin", and the shared folder "/usr/bin/../share/X11".
    dir = dir.substr(0, dir.rfind('/'));
    const std::string share = dir + "/../share/X11";
    // After the program's own, the places the X libraries look by default.
    std::string path = share + "/%L/%T/%N%C%S:" + share + "/%l/%T/%N%C%S:" + share + "/%T/%N%C%S:" + share +
                       "/%L/%T/%N%S:" + share + "/%l/%T/%N%S:" + share + "/%T/%N%S";
    // Once XFILESEARCHPATH is set it replaces the toolkit's built-in path, so the system's folders
    // have to be listed as well. In each folder the names with the customization (%C) come before
    // the plain ones.
    for (const char *system : {"/etc/X11", "/usr/share/X11", "/usr/lib/X11"})
        for (const char *form :
             {"/%L/%T/%N%C%S", "/%l/%T/%N%C%S", "/%T/%N%C%S", "/%L/%T/%N%S", "/%l/%T/%N%S", "/%T/%N%S"})
            path += std::string(":") + system + form;
    // Has to be done before the display is opened, as the toolkit looks for the app-defaults file
    // then.
    setenv("XFILESEARCHPATH", path.c_str(), 1);
}

// The toolkit's language procedure: the user's locale for characters
// only, so that file names show in its encoding in the window's widgets
// and titles, while numbers (the plots', the options') stay as C reads
// them. A locale the X library does not support is left for C's.
String set_character_locale(Display *, String language, XtPointer)
{
    // A null language means the one of the environment. setlocale returns null for a locale the
    // system lacks, and that ends in the C locale just as one that X does not support.
    if (!std::setlocale(LC_CTYPE, language ? language : "") || !XSupportsLocale())
        std::setlocale(LC_CTYPE, "C");
    // Comes after the locale is chosen, because the modifiers belong to the current locale; the
    // empty string takes them from the environment.
    XSetLocaleModifiers("");
    // With null, setlocale changes nothing and returns the name in force. The toolkit takes it as
    // the display's language, which also fills %L in the search path.
    return std::setlocale(LC_CTYPE, nullptr);
}

}  // namespace

// Does not return, and callers rely on that: they go on after a check without an else. It leaves
// through exit, so the functions registered with atexit still run.
void fail(int status, const std::string &message)
{
    std::fprintf(stderr, "hpglview: %s\n", message.c_str());
    std::exit(status);
}

// Status 2 is for a wrong command line; a failure to write standard output gives 1.
void usage_error(const std::string &message)
{
    fail(2, message + " (see hpglview --help)");
}

bool print_format_named(const std::string &name, PrintFormat *format)
{
    // The name is about to be read as a file's ending, so "x.pdf" would pass as ".x.pdf"; names
    // with a dot or a slash are refused first.
    if (name.empty() || name.find_first_of("./") != std::string::npos)
        return false;
    // Going through print_format_of keeps one list of formats for both --format and the file
    // endings.
    return print_format_of("." + name, format);
}

// Joins the names that print_format_named accepts, so the help and the errors never offer a format
// that --format would refuse.
std::string print_format_names(const char *prefix, const char *last_separator)
{
    std::vector<std::string> names;
    PrintFormat f;
    for (const char *n : {"pdf", "ps", "eps", "svg", "png"})
        if (print_format_named(n, &f))
            names.push_back(n);
    // A "|" goes between all the names, while any other separator stands before the last one
    // alone: "ps|eps|svg" against "ps, eps or svg".
    const bool bars = std::strcmp(last_separator, "|") == 0;
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i)
            text += bars ? "|" : i + 1 == names.size() ? last_separator : ", ";
        text += prefix + names[i];
    }
    return text;
}

std::string usage_text()
{
    std::string text = "Usage: hpglview [options] [--] [AUTHOR_DATA...]\n"
                       "Shows HP-GL plots the way the help viewer embeds them: one window per\n"
                       "AUTHOR_DATA, each \"PLOT[;COLOURFILE[;FONT]]\"; a PLOT of !NAME is the\n"
                       "file NAME inside the help file, and - is standard input. An argument\n"
                       "that names a file is that file, whatever its name holds. Without a plot\n"
                       "the window opens with File > Open.\n"
                       "\n"
                       "Options:\n";
    // Pads the left column to 24 characters, or to two blanks past a longer entry, so nothing is
    // cut off. "  --help-file FILE.zip" has 22 characters and just fills the column.
    auto line = [&](const char *name, const char *value, const char *help) {
        std::string left = std::string("  ") + name + (value ? std::string(" ") + value : "");
        left.resize(std::max<std::size_t>(left.size() + 2, 24), ' ');
        text += left + help + "\n";
    };
    // The table holds "--help" alone; its short form is added for display here and recognised
    // separately in parse_options.
    for (const Option &o : kOwnOptions)
        line(std::string(o.name) == "--help" ? "-h, --help" : o.name, o.value, o.help);
    text += "\nX toolkit options:\n";
    for (const Option &o : kToolkitOptions)
        line(o.name, o.value, o.help);
    text += "\n"
            "FORMAT is " +
            print_format_names("", " or ") +
            ".\n"
            "Resources of the class Hpglview: plotSize (as --size), paper (as --paper),\n"
            "preparePlots (automatic, always or never), watchFiles (true or false),\n"
            "and the colours and fonts of the window's own widgets.\n"
            "Without an X display, --print and --snapshot run on a private Xvfb.\n"
            "In the window: File > Open... (Ctrl+O), Reload (Ctrl+R, r), Print... (Ctrl+P),\n"
            "Close (Ctrl+W), Quit (Ctrl+Q, q); a drag pans, Shift and a drag zooms to\n"
            "the rectangle; View > Zoom in (Ctrl++, +), Zoom out (Ctrl+-, -),\n"
            "Fit page (Ctrl+0), Fit width (Ctrl+9, w): the view, fitted unless a size\n"
            "is given, follows the window until a zoom; Captions, Watch files,\n"
            "Next page (n, Page Down at a page's end), Previous page (p, Page Up at\n"
            "its top), and one of: Prepare plots the module does not read (default),\n"
            "Prepare every plot (--prepare), Prepare no plot (--raw).\n";
    return text;
}

// Reads the arguments from left to right without touching the X server, so --help, --version and
// errors in the program's own options need no display. Toolkit options are collected for
// open_toolkit, and the checks across options wait until the end.
Options parse_options(int argc, char **argv)
{
    Options o;
    bool only_operands = false;
    for (int i = 1; i < argc; ++i) {
        // An empty argument has 0 as its first character, so it counts as author data. One that
        // starts with '+' is treated as an option and, being in neither table, is refused as
        // unknown.
        const std::string arg = argv[i];
        // "-" and "-;..." are author data that read standard input.
        if (only_operands || arg == "-" || arg.compare(0, 2, "-;") == 0 || (arg[0] != '-' && arg[0] != '+')) {
            // An argument that names a file is that file, whatever its
            // name holds (blanks, ';', a leading '!'); any other is author
            // data.
            o.author_data.push_back(arg);
            // An empty path marks an argument to be read as author data, and keeps the two lists
            // the same length.
            o.file_paths.push_back(names_plain_file(arg) ? arg : "");
            continue;
        }
        if (arg == "--") {
            // A second "--" no longer gets here: it is taken as author data above.
            only_operands = true;
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            // Acts on the spot, so arguments after it are not read, while a wrong one before it
            // has already ended the program.
            std::fputs(usage_text().c_str(), stdout);
            exit_after_writing_standard_output();
        }
        if (arg == "--prepare" || arg == "--raw") {
            // The later of --prepare and --raw wins, and preparation_given then keeps the
            // preparePlots resource out.
            o.preparation = arg == "--raw" ? Preparation::never : Preparation::always;
            o.preparation_given = true;
            continue;
        }
        if (arg == "--fit-page") {
            o.fit_page = true;
            continue;
        }
        if (arg == "--version") {
            std::printf("hpglview %s\n", HPGLVIEW_VERSION);
            exit_after_writing_standard_output();
        }
        if (const Option *t = find_option(kToolkitOptions, arg)) {
            o.toolkit_args.push_back(arg);
            if (t->value) {
                if (i + 1 >= argc)
                    usage_error("option " + arg + " needs a value");
                // The next argument is the value whatever it looks like: "-title --raw" sets the
                // title to "--raw".
                o.toolkit_args.push_back(argv[++i]);
                // Kept apart as well, because the display's name is passed to XtOpenDisplay on its
                // own.
                if (arg == "-display")
                    o.display = argv[i];
            }
            continue;
        }
        std::string name = arg, value;
        bool has_value = false;
        // Only arguments with two dashes are split, at the first '=': "--size=800x520" gives
        // "--size" and "800x520", and "--file=a=b" keeps "a=b" as the path.
        if (const std::size_t eq = arg.find('='); arg.compare(0, 2, "--") == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            has_value = true;
        }
        const Option *own = find_option(kOwnOptions, name);
        // An option that takes no value ends here when given one, as in "--raw=1", since its plain
        // form was handled above.
        if (!own || !own->value)
            usage_error("unknown option " + name);
        // The flag tells "--file=" with an empty value from "--file" alone; the first must not
        // swallow the next argument.
        if (!has_value) {
            if (i + 1 >= argc)
                usage_error("option " + name + " needs a value");
            value = argv[++i];
        }
        set_own_option(o, name, value);
    }
    check_options(o);
    return o;
}

// Returns null when the display cannot be opened, with *app already set, so the caller can decide
// what to do. The argument list points into the strings of o, which must stay unchanged during the
// call.
Widget open_toolkit(const Options &o, const char *program, XtAppContext *app)
{
    find_app_defaults_beside_program();
    std::vector<char *> args{const_cast<char *>(program)};
    for (const std::string &a : o.toolkit_args)
        args.push_back(const_cast<char *>(a.c_str()));
    const std::string display = toolkit_display(o);
    // The list ends with a null as argv does, and the null is not counted in argc.
    args.push_back(nullptr);
    int argc = static_cast<int>(args.size()) - 1;

    // XtOpenApplication ends the program when it can't open the display;
    // the viewer says so in its own words instead.
    XtToolkitInitialize();
    *app = XtCreateApplicationContext();
    // The language procedure and the fallback resources must be set before XtOpenDisplay, which
    // uses both while it sets the display up.
    XtSetLanguageProc(*app, set_character_locale, nullptr);
    XtAppSetFallbackResources(*app, const_cast<String *>(kFallbackResources));
    // The toolkit removes the arguments it understands from args and lowers argc to match.
    // kOptionTable adds to its standard options.
    Display *dpy = XtOpenDisplay(*app, display.empty() ? nullptr : display.c_str(), nullptr, kClass, kOptionTable,
                                 XtNumber(kOptionTable), &argc, args.data());
    if (!dpy)
        return nullptr;
    // What remains after the program's name was not understood by the toolkit, and the first such
    // argument is named.
    if (argc > 1)
        usage_error(std::string("unknown option ") + args[1]);
    // The null name gives the shell the application's name, which -name may have set.
    return XtVaAppCreateShell(nullptr, kClass, applicationShellWidgetClass, dpy, nullptr);
}

// Fills in what the command line left open, so it has to run after parse_options and open_toolkit.
// A wrong resource is reported and the program goes on, where the matching option would end it.
void apply_resources(Widget shell, Options *o)
{
    AppResources r{};
    XtGetApplicationResources(shell, &r, kResources, XtNumber(kResources), nullptr, 0);
    // A size the resources give is fixed, as --size is.
    if (!o->size_given && r.plot_size) {
        // A refused size leaves width and height as they were, so the message below prints the
        // size really in use.
        if (parse_size(r.plot_size, &o->width, &o->height))
            o->size_given = true;
        else
            std::fprintf(stderr, "hpglview: the resource plotSize wants WIDTHxHEIGHT, not \"%s\"; using %dx%d\n",
                         r.plot_size, o->width, o->height);
    }
    // No option of the command line sets this, so the resource decides alone.
    o->watch = r.watch_files;
    if (!o->preparation_given && r.prepare_plots) {
        // With --page, "never" changes nothing and is passed over without a message, because only
        // a prepared plot has pages.
        const std::string value = r.prepare_plots;
        if (value == "automatic")
            o->preparation = Preparation::automatic;
        else if (value == "always")
            o->preparation = Preparation::always;
        else if (value == "never" && !o->page)
            o->preparation = Preparation::never;
        else if (value != "never")
            std::fprintf(stderr,
                         "hpglview: the resource preparePlots is automatic, always or never, not \"%s\"; using "
                         "automatic\n",
                         r.prepare_plots);
    }
    // With --paper given the resource is not even looked at, so a wrong one goes unreported.
    if (!o->paper_given && r.paper && !paper_named(r.paper, &o->paper))
        std::fprintf(stderr, "hpglview: the resource paper is a4, letter, a3 or legal, not \"%s\"; using a4\n",
                     r.paper);
}

// Tells whether the resource database holds a value for this resource of the shell, whatever put
// it there; the value itself is not used.
bool shell_resource_given(Widget shell, const char *name)
{
    String app_name = nullptr, app_class = nullptr;
    // Read from the display because -name can change the application's name.
    XtGetApplicationNameAndClass(XtDisplay(shell), &app_name, &app_class);
    const std::string n = std::string(app_name) + "." + name;
    std::string c = std::string(app_class) + "." + name;
    // Classes start with a capital: in "Hpglview.geometry" the dot is at 8, so the letter at 9 is
    // raised to give "Hpglview.Geometry".
    c[std::strlen(app_class) + 1] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    char *type = nullptr;
    XrmValue value;
    return XrmGetResource(XtDatabase(XtDisplay(shell)), n.c_str(), c.c_str(), &type, &value);
}

}  // namespace viewer
