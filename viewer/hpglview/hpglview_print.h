// Printing the viewer's windows, one page each, through the module's
// printer pass: into files, or onto standard output.
#ifndef HPGL_VIEWER_HPGLVIEW_HPGLVIEW_PRINT_H
#define HPGL_VIEWER_HPGLVIEW_HPGLVIEW_PRINT_H

#include <string>
#include <vector>

#include "hpglview_viewer.h"
#include "viewer/services/printer/print_formats.h"

namespace viewer {

struct PrintJob {
    std::string path;
    PrintFormat format = PrintFormat::pdf;
    PaperSize paper = kA4;
    int dpi = 96;
    bool fit_page = false;  // each window as large as the page takes it, else at 96 pixels per inch
    int only = -1;          // the index of the one window to print, or -1 for all
};

// The pages the job prints of the viewer's windows.
int job_pages(const Viewer &v, const PrintJob &job);

// Every file a job of that many pages writes: the path itself, and for
// the formats of one page per file the further pages' files.
std::vector<std::string> print_files(const PrintJob &job, int pages);

// Why the job's pages can't all go where its path is, or "": an output
// written in place (a device, a pipe, a descriptor's name such as
// /dev/stdout) holds the one page of EPS, SVG or PNG, and its further
// pages' files ("/dev/null-2") would be stray files.
std::string pages_beyond_output(const PrintJob &job, int pages);

// Why the job's files can't be written, in the system's words, or "".
std::string print_unwritable(const PrintJob &job, int pages);

// Prints every window (or the job's one); false, with a one-line reason, when the output
// could not be made.
bool print_plots(Viewer &v, const PrintJob &job, std::string *error);

// Prints every window onto standard output (through a temporary file,
// which is removed).
bool print_to_standard_output(Viewer &v, PrintJob job, std::string *error);

// "2 pages to a.png, a-2.png": what a job wrote.
std::string printed_summary(const PrintJob &job, int pages);

}  // namespace viewer

#endif
