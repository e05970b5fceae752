// Printing the viewer's windows, one page each, through the module's
// printer pass.

#include "hpglview_print.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files/output_target.h"
#include "files/standard_descriptors.h"
#include "files/temporaries.h"
#include "hpglview_messages.h"
#include "hpglview_module_calls.h"
#include "hpglview_prepare.h"
#include "hpglview_sources.h"
#include "viewer/services/printer/printer.h"

namespace viewer {

namespace {

// Reads and writes in blocks of 64 KiB, so the size of a print does not matter. A failure part way
// leaves the bytes already written on standard output.
bool copy_to_standard_output(const std::string &path, std::string *error)
{
    std::FILE *in = std::fopen(path.c_str(), "rb");
    if (!in) {
        *error = "cannot read back the print: " + std::string(std::strerror(errno));
        return false;
    }
    char buffer[65536];
    std::size_t n;
    bool ok = true;
    // A short write ends the loop. A read of 0 bytes means either the end or a read error, which
    // the ferror below tells apart.
    while (ok && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        ok = std::fwrite(buffer, 1, n, stdout) == n;
    // Bytes may still sit in stdout's buffer; without the flush a full disk or a closed pipe could
    // go unreported.
    ok = ok && !std::ferror(in) && std::fflush(stdout) == 0;
    if (!ok)
        *error = "cannot write the print to standard output: " + std::string(std::strerror(errno));
    std::fclose(in);
    return ok;
}

}  // namespace

int job_pages(const Viewer &v, const PrintJob &job)
{
    return job.only >= 0 ? 1 : static_cast<int>(v.plots.size());
}

std::vector<std::string> print_files(const PrintJob &job, int pages)
{
    std::vector<std::string> files;
    // A job of no pages still yields the name of its first page, so callers get at least one file.
    // Pages that share a file come one after another, so comparing with the last name is enough to
    // list it once.
    for (int page = 0; page < std::max(pages, 1); ++page) {
        const std::string f = page_file(job.path, job.format, page);
        if (files.empty() || files.back() != f)
            files.push_back(f);
    }
    return files;
}

std::string pages_beyond_output(const PrintJob &job, int pages)
{
    if (pages <= 1 || !one_page_per_file(job.format))
        return "";
    // Only a target that is a descriptor or is written in place is refused; an ordinary file name
    // can have further files beside it.
    const files::OutputTarget target = files::output_target(job.path, "hpglview");
    if (target.descriptor < 0 && !target.in_place)
        return "";
    const char *name = job.format == PrintFormat::png ? "PNG" : job.format == PrintFormat::svg ? "SVG" : "EPS";
    return job.path + " is written in place and holds one page of " + name + ", and the print has " +
           std::to_string(pages) + " pages; print into a file";
}

// Returns the first obstacle found without creating or opening anything, so a job refused here
// leaves existing files as they were.
std::string print_unwritable(const PrintJob &job, int pages)
{
    if (const std::string why = pages_beyond_output(job, pages); !why.empty())
        return why;
    for (const std::string &file : print_files(job, pages)) {
        const files::OutputTarget target = files::output_target(file, "hpglview");
        if (!target.error.empty())
            return "cannot write " + file + ": " + target.error;
        // A descriptor must be open now, and must not be a standard one noted as closed: its
        // number may since have been given to something else, which fcntl alone would accept.
        if (target.descriptor >= 0) {
            if (fcntl(target.descriptor, F_GETFD) < 0 || files::standard_descriptor_was_closed(target.descriptor))
                return "cannot write " + file + ": " + std::strerror(EBADF);
            continue;
        }
        // An existing file needs write permission itself. A missing one needs a folder that can be
        // written and searched, since a new entry is made there.
        struct stat st;
        if (stat(file.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode))
                return "cannot write " + file + ": " + std::strerror(EISDIR);
            if (access(file.c_str(), W_OK) != 0)
                return "cannot write " + file + ": " + std::strerror(errno);
            continue;
        }
        if (errno != ENOENT)
            return "cannot write " + file + ": " + std::strerror(errno);
        const std::string folder = files::folder_of(file);
        if (access(folder.c_str(), W_OK | X_OK) != 0)
            return "cannot write " + file + ": " + std::strerror(errno);
    }
    return "";
}

bool print_plots(Viewer &v, const PrintJob &job, std::string *error)
{
    if (const std::string why = print_unwritable(job, job_pages(v, job)); !why.empty()) {
        *error = why;
        return false;
    }
    // The printer gets the display's name, not the viewer's connection; pages are drawn and synced
    // through printer.display().
    Printer printer(DisplayString(v.dpy), job.format, job.path, job.paper, job.dpi);
    if (!printer.error().empty()) {
        *error = printer.error();
        return false;
    }
    printer.set_fit_page(job.fit_page);
    std::vector<Plot *> printed;
    for (std::size_t i = 0; i < v.plots.size(); ++i)
        if (job.only < 0 || static_cast<std::size_t>(job.only) == i)
            printed.push_back(v.plots[i].get());
    for (Plot *p : printed) {
        EmbedData data{};
        data.help_file = v.help_file;
        data.author_data = p->author.data();
        data.width = p->width;
        data.height = p->height;
        data.display = printer.display();
        data.gc = printer.gc();
        // A page that can't be begun ends the loop without a message here; printer.error() is read
        // after it.
        if (!printer.begin_page(p->width, p->height, &data.x_offset, &data.y_offset))
            break;
        int reply[3] = {0, 0, 0};
        // The count before the call is subtracted afterwards, so note_pass gets what this page
        // alone drew.
        const long before = drawn_on(*p);
        call_module(v, *p, &data, MSG_RENDER, reply);
        note_pass(v, *p, drawn_on(*p) - before);
        // The drawing requests may still be queued; XSync has the server carry them out before the
        // page is ended.
        XSync(printer.display(), False);
        printer.end_page();
    }
    // A page of a plot the module could not draw would pass for its
    // picture: nothing is printed.
    if (const std::string why = drawing_failure({printed.begin(), printed.end()}); !why.empty()) {
        *error = why + "; nothing is printed";
        return false;
    }
    // Reached only when each plot was drawn; a drawing failure returns above without finish().
    if (!printer.finish() || !printer.error().empty()) {
        *error = printer.error();
        return false;
    }
    return true;
}

// The job is a copy, so pointing its path into the temporary folder leaves the caller's job alone.
bool print_to_standard_output(Viewer &v, PrintJob job, std::string *error)
{
    if (files::standard_descriptor_was_closed(STDOUT_FILENO)) {
        *error = "cannot write the print to standard output: it is closed";
        return false;
    }
    std::string folder = files::temporary_folder() + "/hpglview-print-XXXXXX";
    if (!files::make_temporary_folder(folder)) {
        *error = "cannot make a folder for the print in " + folder + ": " + std::strerror(errno);
        return false;
    }
    job.path = folder + "/print";
    files::list_temporary_file(job.path);
    // Nothing is copied unless the whole print succeeded, so a failed print puts no bytes on
    // standard output. The clean-up below runs either way.
    bool ok = print_plots(v, job, error) && copy_to_standard_output(job.path, error);
    // The file goes before its folder, since rmdir removes only an empty one.
    unlink(job.path.c_str());
    rmdir(folder.c_str());
    files::unlist_temporary(job.path);
    files::unlist_temporary(folder);
    return ok;
}

std::string printed_summary(const PrintJob &job, int pages)
{
    std::string text = std::to_string(pages) + (pages == 1 ? " page to " : " pages to ");
    const std::vector<std::string> files = print_files(job, pages);
    for (std::size_t i = 0; i < files.size(); ++i)
        text += (i ? ", " : "") + files[i];
    return text;
}

}  // namespace viewer
