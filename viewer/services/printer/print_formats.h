// What a print job writes: the output formats, named by a file's
// extension, the paper sizes, and the file each page of a job goes to.
#ifndef HPGL_VIEWER_SERVICES_PRINTER_PRINT_FORMATS_H
#define HPGL_VIEWER_SERVICES_PRINTER_PRINT_FORMATS_H

#include <string>

enum class PrintFormat { pdf, ps, eps, svg, png };

// The format named by the file's extension (case-insensitive); false when
// the extension is none of .pdf, .ps, .eps, .svg, .png.
bool print_format_of(const std::string &path, PrintFormat *format);

struct PaperSize {
    double width_pt;
    double height_pt;
};
// A4, portrait: the paper a print has unless another is named.
constexpr PaperSize kA4{595.276, 841.89};
// "a4", "letter", "a3" or "legal" (case-insensitive), portrait; false for
// any other name.
bool paper_named(const std::string &name, PaperSize *paper);

// The name printers and PostScript's page descriptions know the paper by
// ("A4", "Letter", "A3", "Legal"); "Custom" for any other size.
std::string media_name(const PaperSize &paper);

// True for the formats that hold one page per file: EPS, SVG, PNG.
bool one_page_per_file(PrintFormat format);

// Where page n (0-based) of a job goes: the output path itself for the
// first page and for every page of a PDF or PostScript file; further EPS,
// PNG and SVG pages get "-2", "-3", ... before the file name's extension,
// or at the end of a name without one.
std::string page_file(const std::string &path, PrintFormat format, int page);

#endif
