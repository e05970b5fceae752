// Output formats, paper sizes and page files of print jobs.

#include "print_formats.h"

#include <cctype>

namespace {

std::string lower(std::string s)
{
    // tolower takes unsigned char values; a negative char would be out of its range.
    for (char &c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

bool print_format_of(const std::string &path, PrintFormat *format)
{
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a directory: "out.d/plot" has no extension and is
    // refused, with *format left untouched.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    const std::string ext = lower(path.substr(dot + 1));
    if (ext == "pdf")
        *format = PrintFormat::pdf;
    else if (ext == "ps")
        *format = PrintFormat::ps;
    else if (ext == "eps")
        *format = PrintFormat::eps;
    else if (ext == "svg")
        *format = PrintFormat::svg;
    else if (ext == "png")
        *format = PrintFormat::png;
    else
        return false;
    return true;
}

bool paper_named(const std::string &name, PaperSize *paper)
{
    const std::string n = lower(name);
    // In points, 72 to the inch, upright: letter is 8.5 x 72 = 612 wide and 11 x 72 = 792 high.
    if (n == "a4")
        *paper = {595.276, 841.89};
    else if (n == "letter")
        *paper = {612.0, 792.0};
    else if (n == "a3")
        *paper = {841.89, 1190.551};
    else if (n == "legal")
        *paper = {612.0, 1008.0};
    else
        return false;
    return true;
}

bool one_page_per_file(PrintFormat format)
{
    return format == PrintFormat::eps || format == PrintFormat::svg || format == PrintFormat::png;
}

std::string page_file(const std::string &path, PrintFormat format, int page)
{
    // Pages count from 0 and the first keeps the plain name: "plot.svg" is followed by
    // "plot-2.svg". Past this line the path must have a dot, as those print_format_of accepts do.
    if (page == 0 || !one_page_per_file(format))
        return path;
    const std::size_t dot = path.rfind('.');
    return path.substr(0, dot) + "-" + std::to_string(page + 1) + path.substr(dot);
}
