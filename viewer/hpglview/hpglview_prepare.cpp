// Plots made ready for the module.

#include "hpglview_prepare.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "baggage.h"
#include "files/spool.h"
#include "files/whole_file.h"
#include "hpglview_sources.h"
#include "prep/prepare.h"
#include "viewer/services/drawlib_host.h"

namespace viewer {

namespace {

// The temporary files of this run; they go when the program ends.
std::vector<std::unique_ptr<files::TempFile>> &temp_files()
{
    static std::vector<std::unique_ptr<files::TempFile>> files;
    return files;
}

// What each prepared copy was made from and for, by the copy's path: the
// author data, the file the preparer read (a help-file member's copy, kept
// while the copy is, for the copies made at other sizes), the page, the
// window's size and the preparer's survey of the plot.
struct Made {
    std::string original;
    std::string input;
    bool own_input = false;  // the input is a temporary file of this run
    bool pens_by_number = false;
    int page = 1, width = 0, height = 0;
    std::shared_ptr<const prep::Survey> survey;
};

std::map<std::string, Made> &originals()
{
    static std::map<std::string, Made> made;
    return made;
}

// The colour file written with each prepared copy, by the copy's path.
std::map<std::string, std::string> &colour_files()
{
    static std::map<std::string, std::string> made;
    return made;
}

// The colour file the author data names for the plot's own pens, its
// second field; "" when it names none (no second field, or a blank one).
std::string own_colour_file(const std::string &author)
{
    return author.find(';') == std::string::npos ? "" : colour_source(author);
}

// The author data that has the module read `prepared` in place of the plot,
// with `colours` for its colour file when the author data names none; the
// font field is kept.
std::string prepared_author(const std::string &author, const std::string &prepared, const std::string &colours)
{
    const std::size_t semi = author.find(';');
    if (colours.empty())
        return prepared + (semi == std::string::npos ? "" : author.substr(semi));
    const std::size_t font = semi == std::string::npos ? semi : author.find(';', semi + 1);
    return prepared + ";" + colours + (font == std::string::npos ? "" : author.substr(font));
}

// Removes a temporary file of this run that is no longer needed, and with
// it its place in the list of what a signal removes, which a viewer that
// prepares a plot again at every reload would otherwise fill.
void remove_temp_file(const std::string &path)
{
    auto &made = temp_files();
    const auto it = std::find_if(made.begin(), made.end(), [&](const auto &f) { return f->path() == path; });
    if (it != made.end())
        made.erase(it);
}

// Removes a prepared copy and the colour file written with it.
void remove_prepared(const std::string &copy)
{
    remove_temp_file(copy);
    if (const auto colours = colour_files().find(copy); colours != colour_files().end()) {
        remove_temp_file(colours->second);
        colour_files().erase(colours);
    }
}

files::TempFile *new_temp_file(const char *stem, std::string *error)
{
    auto f = std::make_unique<files::TempFile>();
    if (!f->create(stem, *error))
        return nullptr;
    temp_files().push_back(std::move(f));
    return temp_files().back().get();
}

// Copies a help-file member into a file of its own, as a spool: it stops
// before the file system would be nearly full.
bool copy_member(HelpFile *help_file, const std::string &name, const std::string &to, std::string *error)
{
    void *member = QvBaggageOpen(help_file, name.c_str(), "r");
    if (!member) {
        *error = "the help file has no member " + name;
        return false;
    }
    const int out = open(to.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    std::string why = out < 0 ? std::strerror(errno) : "";
    char buffer[65536];
    while (why.empty() && !QvBaggageEof(member)) {
        const int n = QvBaggageRead(member, buffer, sizeof buffer);
        if (n <= 0) {
            why = "the help file's data for it ends early";
            break;
        }
        files::spool_write(out, buffer, static_cast<std::size_t>(n), why);
    }
    QvBaggageClose(member);
    if (out >= 0 && close(out) != 0 && why.empty())
        why = std::strerror(errno);
    if (!why.empty())
        *error = "cannot copy the member " + name + " into " + to + ": " + why;
    return why.empty();
}

}  // namespace

namespace {

// Prepares the record's input into a new temporary file for its page and
// size, and the plot's colours into `colours` unless that is empty; the
// record's survey is taken and kept. The path of the copy, or empty with a
// reason.
std::string prepare_into_copy(Made &m, const std::string &colours, int *pages, std::string *error)
{
    files::TempFile *made = new_temp_file("hpglview-prepared", error);
    if (!made)
        return "";
    const std::string prepared = made->path();
    std::FILE *out = std::fopen(prepared.c_str(), "wb");
    if (!out) {
        *error = "cannot write " + prepared + ": " + std::strerror(errno);
        remove_temp_file(prepared);
        return "";
    }
    prep::Options options;
    options.pens_by_number = m.pens_by_number;
    options.colors_path = colours;
    options.width = m.width;
    options.height = m.height;
    options.output_name = prepared;
    options.page = m.page;
    options.spool = true;
    prep::Report report;
    bool ok = prep::prepare(m.input, out, options, report, *error, &m.survey);
    if (pages)
        *pages = report.pages;
    if (std::fclose(out) != 0 && ok) {
        *error = "cannot write " + prepared + ": " + std::strerror(errno);
        ok = false;
    }
    if (!ok) {
        remove_temp_file(prepared);
        return "";
    }
    return prepared;
}

// Removes a copy's record, its file, its colour file and its input if the
// input is its own.
void forget_copy(std::map<std::string, Made>::iterator it)
{
    const std::string copy = it->first;
    if (it->second.own_input)
        remove_temp_file(it->second.input);
    originals().erase(it);
    remove_prepared(copy);
}

}  // namespace

bool prepare_plot(std::string *author, HelpFile *help_file, int width, int height, std::string *error, int page,
                  int *pages)
{
    const std::string source = plot_source(*author);
    Made m;
    m.original = *author;
    m.input = source;
    m.page = page;
    m.width = width;
    m.height = height;
    if (!source.empty() && source[0] == '!') {
        files::TempFile *copy = new_temp_file("hpglview-member", error);
        if (!copy)
            return false;
        if (!copy_member(help_file, source.substr(1), copy->path(), error)) {
            remove_temp_file(copy->path());
            return false;
        }
        m.input = copy->path();
        m.own_input = true;
    }
    // A colour file the author gives the plot's own pens wins: the plot's
    // pens keep their numbers for it. Else the plot's colours go into a
    // colour file of their own.
    m.pens_by_number = !own_colour_file(*author).empty();
    std::string colours;
    if (!m.pens_by_number) {
        files::TempFile *made = new_temp_file("hpglview-colours", error);
        if (!made) {
            if (m.own_input)
                remove_temp_file(m.input);
            return false;
        }
        colours = made->path();
    }
    const std::string prepared = prepare_into_copy(m, colours, pages, error);
    if (prepared.empty()) {
        if (m.own_input) {
            if (error->compare(0, m.input.size(), m.input) == 0)
                *error = source + error->substr(m.input.size());
            remove_temp_file(m.input);
        }
        if (!colours.empty())
            remove_temp_file(colours);
        return false;
    }
    if (!colours.empty())
        colour_files()[prepared] = colours;
    *author = prepared_author(*author, prepared, colours);
    originals()[prepared] = std::move(m);
    return true;
}

bool prepare_for_size(std::string *author, int width, int height, std::string *error)
{
    const auto it = originals().find(plot_source(*author));
    if (it == originals().end() || (it->second.width == width && it->second.height == height))
        return true;
    Made m = it->second;
    m.width = width;
    m.height = height;
    // The plot's colours are the same at any size: the colour file is
    // written again where it is.
    const auto colour_file = colour_files().find(it->first);
    const std::string colours = colour_file == colour_files().end() ? "" : colour_file->second;
    const std::string prepared = prepare_into_copy(m, colours, nullptr, error);
    if (prepared.empty())
        return false;
    // The copy for the other size goes; its input and colour file stay
    // with the new one.
    const std::string before = it->first;
    originals().erase(it);
    if (!colours.empty()) {
        colour_files().erase(before);
        colour_files()[prepared] = colours;
    }
    remove_prepared(before);
    *author = prepared_author(*author, prepared, colours);
    originals()[prepared] = std::move(m);
    return true;
}

bool prepare_again(std::string *author, HelpFile *help_file, int width, int height, std::string *error, int page,
                   int *pages)
{
    const auto it = originals().find(plot_source(*author));
    if (it == originals().end())
        return true;
    std::string again = it->second.original;
    if (const std::string why = open_failure(again, help_file); !why.empty()) {
        *error = why;
        return false;
    }
    if (!prepare_plot(&again, help_file, width, height, error, page, pages))
        return false;
    // The copy prepared before is replaced.
    forget_copy(originals().find(plot_source(*author)));
    *author = again;
    return true;
}

void drop_prepared(const std::string &author)
{
    const auto it = originals().find(plot_source(author));
    if (it != originals().end())
        forget_copy(it);
}

bool is_prepared(const std::string &author)
{
    return originals().count(plot_source(author)) != 0;
}

std::string unprepared(const std::string &author)
{
    const auto it = originals().find(plot_source(author));
    return it == originals().end() ? author : it->second.original;
}

long drawn_on(const Plot &p)
{
    return pd_drawn(p.canvas && XtIsRealized(p.canvas) ? XtWindow(p.canvas) : 0);
}

}  // namespace viewer
