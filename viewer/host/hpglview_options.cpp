// The viewer program's command line.

#include "hpglview_options.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#ifndef HPGLVIEW_VERSION
// Turns the command line into an Options record in one pass from left to right, and ends the
// process when something is wrong, so the caller never sees a half-checked record. Words are
// sorted into plots and options, option values are taken from after an equals sign or from the
// next word, and each value that has a format or range is checked as it is stored. A repeated
// option overrides the earlier one, while plots add up in order.
#define HPGLVIEW_VERSION "unknown"
#endif

namespace hpglview {

namespace {

// The defaults quoted here are plain text that nothing ties to the Options fields, so a changed
// default has to be changed here as well.
const char kUsage[] =
    "Usage: hpglview [options] AUTHOR_DATA...\n"
    "Shows HP-GL plots the way the help viewer embeds them: one window per\n"
    "AUTHOR_DATA, each \"PLOT[;COLOURFILE[;FONT]]\"; a PLOT of !NAME is the\n"
    "file NAME inside the help file.\n"
    "\n"
    "Options:\n"
    "  --help-file FILE.zip  the help file whose members the !NAME plots are\n"
    "  --size WxH            size of each embedded window (default 800x520)\n"
    "  --print OUT           print every window into OUT and exit; the format\n"
    "                        follows the extension: .pdf .ps .svg .png\n"
    "  --paper NAME          a4, letter, a3 or legal, for --print (default a4)\n"
    "  --dpi N               printer pixels per inch (default 96)\n"
    "  --snapshot OUT.png    show the windows, capture them into OUT.png, exit\n"
    "  --module PATH         the plot module (default: hpgl.so beside hpglview)\n"
    "  --help                this text\n"
    "  --version             the version\n"
    "\n"
    "Without an X display, --print and --snapshot run on a private Xvfb.\n"
    "In the window, File > Print... (Ctrl+P) prints, File > Quit (Ctrl+Q) quits.\n";

// The callers go straight on after this call without an else, so it must never return.
[[noreturn]] void usage_error(const std::string &message)
{
    fail(2, message + " (see hpglview --help)");
}

// Accepts plain decimal digits within low to high and leaves value untouched otherwise.
bool parse_int(const std::string &text, int low, int high, int *value)
{
    if (text.empty())
        return false;
    char *end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old error would make a
    // good number fail.
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    // The first character must be a digit because strtol itself would accept leading blanks and a
    // sign, such as "+96". The end test refuses trailing text such as "96dpi", and the range test
    // comes before the narrowing to int.
    if (errno || *end || v < low || v > high || !std::isdigit(static_cast<unsigned char>(text[0])))
        return false;
    *value = static_cast<int>(v);
    return true;
}

}  // namespace

// std::exit skips the destructors of main's locals but runs those of static objects, which is how
// a private server gets stopped on this path.
void fail(int status, const std::string &message)
{
    std::fprintf(stderr, "hpglview: %s\n", message.c_str());
    std::exit(status);
}

Options parse_options(int argc, char **argv)
{
    Options o;
    bool only_operands = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Only two dashes mark an option, so "-" and "-a.plt" are taken as plots.
        if (only_operands || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            o.author_data.push_back(arg);
            continue;
        }
        // Everything after a bare "--" is a plot, even a name that starts with dashes.
        if (arg == "--") {
            only_operands = true;
            continue;
        }
        // Acts as soon as it is reached, so a bad option earlier on the line is reported instead.
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        }
        if (arg == "--version") {
            std::printf("hpglview %s\n", HPGLVIEW_VERSION);
            std::exit(0);
        }
        std::string name = arg, value;
        bool has_value = false;
        // Splits at the first equals sign, so "--print=a=b.pdf" gives the value "a=b.pdf".
        if (const std::size_t eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            has_value = true;
        }
        static const char *const with_value[] = {"--help-file", "--size", "--print", "--paper",
                                                 "--dpi", "--snapshot", "--module"};
        // The name is checked before a value is fetched, so an unknown last word is not reported
        // as lacking a value.
        if (std::find_if(std::begin(with_value), std::end(with_value),
                         [&](const char *n) { return name == n; }) == std::end(with_value))
            usage_error("unknown option " + name);
        if (!has_value) {
            if (i + 1 >= argc)
                usage_error("option " + name + " needs a value");
            // The next word is taken whatever it looks like, and the loop then skips it.
            value = argv[++i];
        }
        if (name == "--help-file") {
            o.help_file = value;
        } else if (name == "--size") {
            const std::size_t x = value.find('x');
            // For "800x520" x is 3, giving "800" and "520". "800x520x2" fails, since parse_int
            // refuses the rest "520x2".
            if (x == std::string::npos || !parse_int(value.substr(0, x), 1, 16000, &o.width) ||
                !parse_int(value.substr(x + 1), 1, 16000, &o.height))
                usage_error("--size wants WIDTHxHEIGHT in pixels, such as 800x520, not \"" + value + "\"");
        } else if (name == "--print") {
            if (!print_format_of(value, &o.print_format))
                usage_error("--print wants a file ending in .pdf, .ps, .svg or .png, not \"" + value + "\"");
            o.print = value;
        } else if (name == "--paper") {
            if (!paper_named(value, &o.paper))
                usage_error("--paper is a4, letter, a3 or legal, not \"" + value + "\"");
        } else if (name == "--dpi") {
            if (!parse_int(value, 10, 2400, &o.dpi))
                usage_error("--dpi wants a number from 10 to 2400, not \"" + value + "\"");
        } else if (name == "--snapshot") {
            // The format only serves this check and is not stored.
            PrintFormat f;
            if (!print_format_of(value, &f) || f != PrintFormat::png)
                usage_error("--snapshot wants a file ending in .png, not \"" + value + "\"");
            o.snapshot = value;
        } else if (name == "--module") {
            o.module = value;
        }
    }
    // Tested after the loop, since plots may stand before, between or after the options.
    if (o.author_data.empty())
        usage_error("no plot given");
    return o;
}

}  // namespace hpglview
