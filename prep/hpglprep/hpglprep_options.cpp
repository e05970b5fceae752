/*
 * Turns the command line into an Args in one pass over its words. Each option is looked up in a
 * table, whose entry holds either a function that checks and stores the value or the bool member
 * to set. Those functions answer only yes or no, and the loop words the error from the same entry.
 * A repeated option overwrites the earlier value, while a second input is refused. On failure the
 * Args may already hold what came before the bad word, so it should not be used.
 */
#include "hpglprep_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace hpglprep {

namespace {

constexpr char kUsage[] = "Usage: hpglprep [options] [FILE|-]\n"
                          "Rewrites an HP-GL or HP-GL/2 plot (plain, or inside PCL) into the dialect\n"
                          "the hpgl module reads, fitted to its window. Reads FILE, or the standard\n"
                          "input for - or no FILE, and writes the standard output.\n"
                          "\n"
                          "Options:\n"
                          "  -o OUT                 write OUT instead (whole, or not at all)\n"
                          "  --size WxH             the window to fit (default 800x520)\n"
                          "  --tolerance PX         how far curves' chords may stray, pixels (default 0.5)\n"
                          "  --text auto|labels|strokes\n"
                          "                         labels as text where the screen font has about their\n"
                          "                         size and they are level, else strokes (auto, the\n"
                          "                         default); every label as text; or all as strokes\n"
                          "  --page N               the page to write (default 1)\n"
                          "  --colors FILE          also write a colour file with the plot's pen colours\n"
                          "  --report               list everything not kept, not just a summary\n"
                          "  --help                 this text\n"
                          "  --version              the version\n"
                          "An option's value may also follow it after '=', as in --page=2.\n"
                          "\n"
                          "Exit status: 0 written, 1 the input can't be read, holds nothing drawable\n"
                          "or has no page N, or the output can't be written, 2 bad usage.\n";

bool parse_int(const char *text, int low, int high, int &value)
{
    char *end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    // strtol stops at the first character it can't use, so *end catches "12px", and errno catches
    // a number too big for a long. It would also take a leading plus sign or space, hence the last
    // two tests. On failure `value` is left as it was.
    if (!*text || errno || *end || v < low || v > high || *text == '+' || *text == ' ')
        return false;
    value = static_cast<int>(v);
    return true;
}

bool parse_size(const char *text, Args &a)
{
    const char *x = std::strchr(text, 'x');
    if (!x)
        return false;
    // Split at the first x: "800x520" gives 800 and 520, while "800x520x3" leaves "520x3", which
    // parse_int refuses.
    const std::string w(text, x);
    return parse_int(w.c_str(), 1, 100000, a.options.width) && parse_int(x + 1, 1, 100000, a.options.height);
}

bool parse_tolerance(const char *text, Args &a)
{
    char *end = nullptr;
    errno = 0;
    const double v = std::strtod(text, &end);
    // Written as !(v > 0) so that the NaN strtod makes of "nan" is refused too; infinity fails the
    // upper limit.
    if (!*text || errno || *end || !(v > 0) || v > 1000)
        return false;
    a.options.tolerance = v;
    return true;
}

bool parse_text(const char *text, Args &a)
{
    if (std::strcmp(text, "auto") == 0)
        a.options.text = prep::TextMode::Auto;
    else if (std::strcmp(text, "labels") == 0)
        a.options.text = prep::TextMode::Labels;
    else if (std::strcmp(text, "strokes") == 0)
        a.options.text = prep::TextMode::Strokes;
    else
        return false;
    return true;
}

bool parse_page(const char *text, Args &a)
{
    return parse_int(text, 1, 1000000, a.options.page);
}
bool set_output(const char *text, Args &a)
{
    // An empty output means standard output to the caller, so an empty name is refused, not taken
    // for that.
    a.output = text;
    return *text != '\0';
}
bool set_colors(const char *text, Args &a)
{
    a.options.colors_path = text;
    return *text != '\0';
}

// An entry sets either `take` or `flag`. One with `take` needs `what` as well, since it is joined
// to the error messages.
struct Option {
    const char *name;
    bool (*take)(const char *value, Args &);  // null: a flag
    bool Args::*flag;
    const char *what;  // for messages about its value
};

constexpr Option kOptions[] = {
    {"-o", set_output, nullptr, "an output file name"},
    {"--size", parse_size, nullptr, "WxH, two whole numbers of pixels"},
    {"--tolerance", parse_tolerance, nullptr, "a number of pixels above 0"},
    {"--text", parse_text, nullptr, "auto, labels or strokes"},
    {"--page", parse_page, nullptr, "a page number from 1"},
    {"--colors", set_colors, nullptr, "a colour file name"},
    {"--report", nullptr, &Args::full_report, nullptr},
    {"--help", nullptr, &Args::help, nullptr},
    {"--version", nullptr, &Args::version, nullptr},
};

const Option *find(const std::string &name)
{
    for (const Option &o : kOptions)
        if (name == o.name)
            return &o;
    return nullptr;
}

}  // namespace

const char *usage()
{
    return kUsage;
}

bool parse_args(int argc, char **argv, Args &a, std::string &error)
{
    bool have_input = false, operands_only = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // A lone - names the standard input, so it counts as an operand, as does an empty word.
        if (operands_only || arg == "-" || arg.empty() || arg[0] != '-') {
            if (have_input) {
                error = "one plot at a time: " + arg;
                return false;
            }
            a.input = arg;
            have_input = true;
            continue;
        }
        if (arg == "--") {
            operands_only = true;
            continue;
        }
        std::string value;
        bool inline_value = false;
        const std::size_t eq = arg.find('=');
        // Only long options are split: --page=2 becomes --page and 2, but -o=x stays whole and is
        // unknown. The bool tells "--page=", whose empty value is refused, from "--page", which
        // takes the next word.
        if (arg.compare(0, 2, "--") == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
            inline_value = true;
        }
        const Option *o = find(arg);
        if (!o) {
            error = "unknown option " + arg;
            return false;
        }
        if (!o->take) {
            if (inline_value) {
                error = arg + " takes no value";
                return false;
            }
            a.*(o->flag) = true;
            continue;
        }
        if (!inline_value) {
            if (i + 1 >= argc) {
                error = arg + " needs " + o->what;
                return false;
            }
            // The next word is the value whatever it looks like: -o --report names a file
            // --report. Advancing i keeps it from being read again as an option.
            value = argv[++i];
        }
        if (!o->take(value.c_str(), a)) {
            error = arg + " needs " + o->what + ", not '" + value + "'";
            return false;
        }
    }
    return true;
}

}  // namespace hpglprep
