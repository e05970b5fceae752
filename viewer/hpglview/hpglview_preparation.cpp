// The viewer's preparation setting.

#include "hpglview_preparation.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "baggage.h"
#include "hpglview_prepare.h"
#include "hpglview_sources.h"
#include "prep/module/module_dialect.h"

namespace viewer {

namespace {

// The help-file member's bytes in an anonymous temporary file, at its
// start; null, with a reason, when it can't be read.
std::FILE *member_bytes(HelpFile *help_file, const std::string &name, std::string *error)
{
    // A null help file takes the same path as a missing member: null is returned with the reason
    // set.
    void *member = help_file ? QvBaggageOpen(help_file, name.c_str(), "r") : nullptr;
    if (!member) {
        *error = "the help file has no member " + name;
        return nullptr;
    }
    std::FILE *copy = std::tmpfile();
    if (!copy)
        *error = "cannot keep the member " + name + ": " + std::strerror(errno);
    char buffer[65536];
    // When no temporary file could be made, the loop is skipped, but the member is still closed
    // below and null returned.
    while (copy && !QvBaggageEof(member)) {
        const int n = QvBaggageRead(member, buffer, sizeof buffer);
        // The test of n comes first, so a negative count is never cast to a huge size; a read of
        // nothing before the end counts as a failure too.
        if (n <= 0 || std::fwrite(buffer, 1, static_cast<std::size_t>(n), copy) != static_cast<std::size_t>(n)) {
            *error = "cannot read the member " + name;
            std::fclose(copy);
            copy = nullptr;
        }
    }
    QvBaggageClose(member);
    if (copy)
        std::rewind(copy);
    return copy;
}

}  // namespace

long foreign_instructions(const std::string &author, HelpFile *help_file, std::string *error)
{
    const std::string source = plot_source(author);
    std::FILE *in = nullptr;
    // A leading '!' marks a help-file member, and the rest is its name: "!a.plt" opens member
    // "a.plt". Other sources are opened as file paths.
    if (!source.empty() && source[0] == '!') {
        in = member_bytes(help_file, source.substr(1), error);
    } else {
        in = std::fopen(source.c_str(), "rb");
        if (!in)
            *error = "cannot open plot " + source + ": " + std::strerror(errno);
    }
    if (!in)
        return -1;
    const long count = prep::instructions_module_does_not_read(in);
    // The stream's error state has to be taken before fclose; after a read error the count covers
    // only part of the plot and is dropped for -1.
    const bool failed = std::ferror(in);
    std::fclose(in);
    if (failed) {
        *error = "cannot read plot " + source;
        return -1;
    }
    return count;
}

bool ready_plot(const Options &o, HelpFile *help_file, std::string *author, int page, Readiness *r, std::string *error)
{
    *r = Readiness{};
    // This comes before any look at the page, so with never the author data stays as it is
    // whatever page is asked for.
    if (o.preparation == Preparation::never)
        return true;
    if (o.preparation == Preparation::automatic) {
        r->foreign = foreign_instructions(*author, help_file, error);
        if (r->foreign < 0) {
            // The -1 of a failed read must not stay in the readiness as a count.
            r->foreign = 0;
            return false;
        }
        if (r->foreign == 0 && page <= 1)
            return true;
    }
    // The work is done on a copy, so a failure leaves the caller's author data untouched.
    std::string prepared = *author;
    int pages = 1;
    if (!prepare_plot(&prepared, help_file, o.width, o.height, error, page, &pages))
        return false;
    *author = prepared;
    // Under always the plot was not scanned, so foreign is still as reset above and readiness_line
    // can report only pages.
    r->prepared = true;
    r->page = page;
    r->pages = pages;
    return true;
}

void take_readiness(Plot &p, const Readiness &r)
{
    p.prepared = r.prepared;
    p.foreign = r.foreign;
    p.page = r.page;
    p.pages = r.pages;
}

std::string readiness_line(const Plot &p)
{
    if (!p.prepared || (p.pages <= 1 && p.foreign <= 0))
        return "";
    std::string line = p.name + ": ";
    if (p.pages > 1)
        line += "page " + std::to_string(p.page) + " of " + std::to_string(p.pages);
    // With page 2 of 3 and foreign 1 this adds "; prepared: 1 instruction ..."; with a single page
    // the "; " is left out, as nothing precedes it.
    if (p.foreign > 0)
        line += std::string(p.pages > 1 ? "; " : "") + "prepared: " + std::to_string(p.foreign) +
                (p.foreign == 1 ? " instruction" : " instructions") + " the help viewer's module does not read";
    return line;
}

std::string name_with_page(const Plot &p)
{
    if (p.pages <= 1)
        return p.name;
    return p.name + " (page " + std::to_string(p.page) + " of " + std::to_string(p.pages) + ")";
}

}  // namespace viewer
