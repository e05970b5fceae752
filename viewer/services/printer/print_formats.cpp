// Output formats, paper sizes and page files of print jobs.

#include "print_formats.h"

#include <strings.h>

#include <cmath>

namespace {

struct NamedFormat {
    const char *extension;
    PrintFormat format;
};
constexpr NamedFormat kFormats[] = {
    {"pdf", PrintFormat::pdf}, {"ps", PrintFormat::ps},   {"eps", PrintFormat::eps},
    {"svg", PrintFormat::svg}, {"png", PrintFormat::png},
};

struct NamedPaper {
    const char *name;
    const char *media;  // the name printers know it by
    PaperSize size;     // portrait, in points
};
constexpr NamedPaper kPapers[] = {
    {"a4", "A4", kA4},
    {"letter", "Letter", {612.0, 792.0}},
    {"a3", "A3", {841.89, 1190.551}},
    {"legal", "Legal", {612.0, 1008.0}},
};

}  // namespace

bool print_format_of(const std::string &path, PrintFormat *format)
{
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    const char *ext = path.c_str() + dot + 1;
    for (const NamedFormat &f : kFormats) {
        if (strcasecmp(ext, f.extension) == 0) {
            *format = f.format;
            return true;
        }
    }
    return false;
}

bool paper_named(const std::string &name, PaperSize *paper)
{
    for (const NamedPaper &p : kPapers) {
        if (strcasecmp(name.c_str(), p.name) == 0) {
            *paper = p.size;
            return true;
        }
    }
    return false;
}

std::string media_name(const PaperSize &paper)
{
    for (const NamedPaper &p : kPapers)
        if (std::fabs(p.size.width_pt - paper.width_pt) < 0.5 && std::fabs(p.size.height_pt - paper.height_pt) < 0.5)
            return p.media;
    return "Custom";
}

bool one_page_per_file(PrintFormat format)
{
    return format == PrintFormat::eps || format == PrintFormat::svg || format == PrintFormat::png;
}

std::string page_file(const std::string &path, PrintFormat format, int page)
{
    if (page == 0 || !one_page_per_file(format))
        return path;
    // The number goes before the file name's own extension, if it has one:
    // a dot in a folder's name or at the start of the file name is none.
    const std::size_t slash = path.rfind('/');
    const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot <= name)
        dot = path.size();
    return path.substr(0, dot) + "-" + std::to_string(page + 1) + path.substr(dot);
}
