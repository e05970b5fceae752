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

// The author data each prepared copy was made from, by the copy's path.
std::map<std::string, std::string> &originals()
{
    static std::map<std::string, std::string> made;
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

bool prepare_plot(std::string *author, HelpFile *help_file, int width, int height, std::string *error, int page,
                  int *pages)
{
    const std::string source = plot_source(*author);
    std::string input = source;
    if (!source.empty() && source[0] == '!') {
        files::TempFile *copy = new_temp_file("hpglview-member", error);
        if (!copy)
            return false;
        if (!copy_member(help_file, source.substr(1), copy->path(), error)) {
            remove_temp_file(copy->path());
            return false;
        }
        input = copy->path();
    }
    files::TempFile *made = new_temp_file("hpglview-prepared", error);
    if (!made) {
        if (input != source)
            remove_temp_file(input);
        return false;
    }
    const std::string prepared = made->path();
    std::FILE *out = std::fopen(prepared.c_str(), "wb");
    if (!out) {
        *error = "cannot write " + prepared + ": " + std::strerror(errno);
        if (input != source)
            remove_temp_file(input);
        remove_temp_file(prepared);
        return false;
    }
    // A colour file the author gives the plot's own pens wins: the plot's
    // pens keep their numbers for it. Else the plot's colours go into a
    // colour file of their own.
    prep::Options options;
    options.pens_by_number = !own_colour_file(*author).empty();
    if (!options.pens_by_number) {
        files::TempFile *colours = new_temp_file("hpglview-colours", error);
        if (!colours) {
            std::fclose(out);
            if (input != source)
                remove_temp_file(input);
            remove_temp_file(prepared);
            return false;
        }
        options.colors_path = colours->path();
    }
    options.width = width;
    options.height = height;
    options.output_name = prepared;
    options.page = page;
    options.spool = true;
    prep::Report report;
    bool ok = prep::prepare(input, out, options, report, *error);
    if (pages)
        *pages = report.pages;
    if (std::fclose(out) != 0 && ok) {
        *error = "cannot write " + prepared + ": " + std::strerror(errno);
        ok = false;
    }
    // The member's copy was only the preparer's input.
    if (input != source)
        remove_temp_file(input);
    if (!ok) {
        if (input != source && error->compare(0, input.size(), input) == 0)
            *error = source + error->substr(input.size());
        remove_temp_file(prepared);
        if (!options.colors_path.empty())
            remove_temp_file(options.colors_path);
        return false;
    }
    originals()[prepared] = *author;
    if (!options.colors_path.empty())
        colour_files()[prepared] = options.colors_path;
    *author = prepared_author(*author, prepared, options.colors_path);
    return true;
}

bool prepare_again(std::string *author, HelpFile *help_file, int width, int height, std::string *error, int page,
                   int *pages)
{
    const auto it = originals().find(plot_source(*author));
    if (it == originals().end())
        return true;
    std::string again = it->second;
    if (const std::string why = open_failure(again, help_file); !why.empty()) {
        *error = why;
        return false;
    }
    if (!prepare_plot(&again, help_file, width, height, error, page, pages))
        return false;
    // The copy prepared before is replaced.
    const std::string before = it->first;
    originals().erase(it);
    remove_prepared(before);
    *author = again;
    return true;
}

void drop_prepared(const std::string &author)
{
    const auto it = originals().find(plot_source(author));
    if (it == originals().end())
        return;
    const std::string copy = it->first;
    originals().erase(it);
    remove_prepared(copy);
}

bool is_prepared(const std::string &author)
{
    return originals().count(plot_source(author)) != 0;
}

std::string unprepared(const std::string &author)
{
    const auto it = originals().find(plot_source(author));
    return it == originals().end() ? author : it->second;
}

long drawn_on(const Plot &p)
{
    return pd_drawn(p.canvas && XtIsRealized(p.canvas) ? XtWindow(p.canvas) : 0);
}

}  // namespace viewer
