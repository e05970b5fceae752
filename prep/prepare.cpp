// The two passes: the extent of the page to write, then the output fitted to it.
#include "prepare.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "files/plain_file.h"
#include "files/whole_file.h"
#include "prep/interpret/commands.h"
#include "prep/interpret/drawing.h"
#include "prep/interpret/interpreter.h"
#include "prep/interpret/tally.h"
#include "prep/interpret/wide_lines.h"
#include "prep/module/colors.h"
#include "prep/module/module_pens.h"
#include "prep/read/file_kind.h"
#include "prep/read/reader.h"
#include "prep/write/extent.h"
#include "prep/write/writer.h"

namespace prep {

namespace {

struct Closer {
    void operator()(std::FILE *f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, Closer>;

std::string reason()
{
    return std::strerror(errno);
}

// What tells that a file changed: its size and its times.
bool same_state(const struct stat &a, const struct stat &b)
{
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// The input is read twice; a file that another program writes, cuts or
// replaces meanwhile would give a page of its two states, or of nothing.
// True while it is as it was when opened.
bool unchanged(std::FILE *in, const struct stat &opened)
{
    struct stat now;
    return ::fstat(fileno(in), &now) == 0 && same_state(opened, now);
}

// What the first pass found malformed, for a plot that drew nothing: the
// reason may lie there (a label cut at its length limit), so the message
// names the first such place and how many more there are.
std::string first_malformed(const Tally &t)
{
    if (t.places().empty())
        return "";
    const auto &[offset, what] = t.places().front();
    const long more = static_cast<long>(t.places().size()) - 1 + t.unlisted_places();
    return "; malformed at byte " + std::to_string(offset) + ": " + what +
           (more > 0 ? " (and " + std::to_string(more) + (more == 1 ? " more place)" : " more places)") : "");
}

std::string changed(const std::string &input)
{
    return input + " changed while it was read; prepare it again once it is whole";
}

// Runs the whole input through a plotter drawing into `sink`; false on a read error.
bool pass(std::FILE *in, Plotter &p)
{
    Reader reader(in, *p.tally);
    Command c;
    start(p);
    while (reader.next(c))
        run(p, c);
    finish_pcl(p);
    finish_wide_line(p);
    hand_on_buffer_drawings(p);
    return !reader.failed();
}

Plotter plotter(const Options &o, Sink &sink, Tally &tally, double tolerance)
{
    Plotter p;
    p.text_mode = o.text;
    p.wanted_page = o.page;
    p.tolerance = tolerance;
    p.sink = &sink;
    p.tally = &tally;
    return p;
}

// What the report says of the colours: those drawn darker than the plot
// gives them, and those that share a module pen with another.
void note_colors(Tally &tally, const PenChoice &choice, std::size_t lightened, bool recolour)
{
    if (lightened > 0)
        tally.drop("white or nearly white pens drawn in a darker colour", static_cast<long>(lightened));
    if (choice.merged.empty())
        return;
    std::string which;
    for (const auto &[name, with] : choice.merged)
        which += std::string(which.empty() ? "" : ", ") + color_name(name) + " as " + color_name(with);
    tally.drop(std::string(recolour ? "colours beyond the module's nine pens"
                                    : "colours the module's pens have only with a colour file") +
                   ", drawn in the nearest (" + which + ")",
               static_cast<long>(choice.merged.size()));
}

// Why a file is no plot, or "" when it may be one: a picture, document,
// archive or program known by its first bytes, or a file in which hardly
// anything reads as a plot: fewer commands a plotter knows than places
// that can't be read (a text's words, a binary's bytes). PCL commands
// count only in a file that begins as a PCL job does, since any binary
// holds bytes that read as some. An empty file is a plot of nothing.
std::string not_a_plot(std::string_view head, const Plotter &p, const Tally &read)
{
    if (const std::string_view what = foreign_format(head); !what.empty())
        return " is not a plot but " + std::string(what);
    const long known = p.hpgl_commands + (p.starts_pcl_job ? p.pcl_commands : 0);
    const long unreadable = static_cast<long>(read.places().size()) + read.unlisted_places();
    if (unreadable > known)
        return " is not a plot: it holds no HP-GL";
    return "";
}

bool check(const Options &o, std::string &error)
{
    if (o.width <= 0 || o.height <= 0 || o.width > 100000 || o.height > 100000)
        error = "the window size must be from 1x1 to 100000x100000";
    else if (!(o.tolerance > 0) || o.tolerance > 1000)
        error = "the tolerance must be above 0 and at most 1000 pixels";
    else if (o.page < 1)
        error = "pages are counted from 1";
    else
        return true;
    return false;
}

}  // namespace

struct Survey {
    struct stat file;  // as it was when surveyed
    int page = 1;
    TextMode text = TextMode::Auto;
    int pages = 0;
    Box extent;
    PenMap pens;                    // the plot's pens by number
    std::vector<int> colors_drawn;  // the colours they draw in
    std::size_t lightened = 0;      // colours drawn darker than the plot gives them
};

bool prepare(const std::string &input, std::FILE *out, const Options &o, Report &report, std::string &error,
             std::shared_ptr<const Survey> *kept)
{
    report = Report{};
    report.page = o.page;
    if (!check(o, error))
        return false;
    std::string why;
    const int fd = files::open_plain(input, why);
    File in(fd >= 0 ? fdopen(fd, "rb") : nullptr);
    if (!in) {
        if (fd >= 0) {
            why = reason();
            ::close(fd);
        }
        error = "cannot read " + input + ": " + why;
        return false;
    }
    struct stat opened;
    if (::fstat(fileno(in.get()), &opened) != 0) {
        error = "cannot read " + input + ": " + reason();
        return false;
    }

    // The survey kept is taken for the same file as it was then.
    std::shared_ptr<const Survey> survey;
    if (kept && *kept && (*kept)->file.st_dev == opened.st_dev && (*kept)->file.st_ino == opened.st_ino &&
        same_state((*kept)->file, opened) && (*kept)->page == o.page && (*kept)->text == o.text) {
        survey = *kept;
    } else {
        char head[kFormatHeadBytes];
        const std::size_t head_size = std::fread(head, 1, sizeof head, in.get());
        if (std::ferror(in.get()) || std::fseek(in.get(), 0, SEEK_SET) != 0) {
            error = "cannot read " + input + ": " + reason();
            return false;
        }
        Extent extent;
        Tally first;
        Plotter p = plotter(o, extent, first, 0);
        if (!pass(in.get(), p)) {
            error = "cannot read " + input + ": " + reason();
            return false;
        }
        if (!unchanged(in.get(), opened)) {
            error = changed(input);
            return false;
        }
        if (const std::string no = not_a_plot({head, head_size}, p, first); !no.empty()) {
            error = input + no;
            return false;
        }
        report.pages = pages_drawn(p);
        if (report.pages > 0 && o.page > report.pages) {
            error = input + " has " + std::to_string(report.pages) + (report.pages == 1 ? " page" : " pages") +
                    ", not " + std::to_string(o.page);
            return false;
        }
        if (report.pages == 0 || extent.box().empty()) {
            error = input + " holds nothing drawable" + first_malformed(first);
            return false;
        }
        if (std::fseek(in.get(), 0, SEEK_SET) != 0) {
            error = "cannot read " + input + " again: " + reason();
            return false;
        }
        auto made = std::make_shared<Survey>();
        made->file = opened;
        made->page = o.page;
        made->text = o.text;
        made->pages = report.pages;
        made->extent = extent.box();
        made->pens = map_pens(p.plot_pens_used);
        made->colors_drawn = p.colors_drawn;
        made->lightened = p.colors_lightened.size();
        survey = made;
        if (kept)
            *kept = survey;
    }
    report.pages = survey->pages;

    const Fit fit = fit_box(survey->extent, o.width, o.height);
    const PenMap &pen_map = survey->pens;
    const PenChoice choice = choose_pens(survey->colors_drawn, !o.colors_path.empty());
    const std::size_t lightened = survey->lightened;
    Tally tally;
    Writer writer(out, fit, tally, o.spool);
    writer.begin();
    Plotter p = plotter(o, writer, tally, o.tolerance / fit.scale);
    if (o.pens_by_number) {
        p.pens_by_number = true;
        p.pen_map = pen_map.pens;
        if (pen_map.sharing > 0)
            tally.drop("pens beyond eight (sharing a pen)", pen_map.sharing);
    } else {
        p.color_pens = choice.pen;
        note_colors(tally, choice, lightened, !o.colors_path.empty());
    }
    p.pixel = 1 / fit.scale;
    p.text_scale = fit.scale;
    p.screen = screen_font(o.width, o.height);
    p.screen_cap = p.screen.cap_height();
    if (!pass(in.get(), p)) {
        error = "cannot read " + input + ": " + reason();
        return false;
    }
    writer.finish();
    if (writer.failed() || std::fflush(out) != 0 || std::ferror(out)) {
        error = "cannot write " + o.output_name + ": " + (writer.why().empty() ? reason() : writer.why());
        return false;
    }
    if (!unchanged(in.get(), opened)) {
        error = changed(input);
        return false;
    }

    if (!o.colors_path.empty()) {
        std::array<int, 9> names = choice.names;
        if (o.pens_by_number)
            for (int pen = 1; pen <= kColorPens; ++pen)
                names[pen] = visible_color(pen_rgb(p, pen)).name;
        if (!files::write_whole(o.colors_path, color_file(names), error))
            return false;
    }

    for (const auto &[kind, count] : tally.dropped())
        report.dropped.emplace_back(kind, count);
    report.malformed = tally.places();
    report.malformed_unlisted = tally.unlisted_places();
    report.drawable = true;
    return true;
}

}  // namespace prep
