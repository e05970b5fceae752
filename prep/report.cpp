// The report's two forms: one summary line, and the whole list.
#include <string>

#include "report.h"

namespace prep {

namespace {

// The other pages are not lost: the line says how to write them.
std::string pages_line(const Report &r, int written)
{
    // With 3 pages and page 2 written: "page 2 of 3 written; --page N writes page N".
    std::string s = "page " + std::to_string(written) + " of " + std::to_string(r.pages) + " written";
    if (r.pages > 1)
        s += "; --page N writes page N";
    return s;
}

}  // namespace

std::string Report::summary() const
{
    std::string s = pages_line(*this, page);
    // Malformed places alone, even unlisted ones, are enough to rule out "everything kept".
    if (dropped.empty() && malformed.empty() && malformed_unlisted == 0)
        return s + "; everything kept";
    if (!dropped.empty()) {
        s += "; not kept:";
        // The first kind follows a space and later ones a comma, as in "; not kept: fills 3, line
        // widths 1".
        const char *sep = " ";
        for (const auto &[kind, count] : dropped) {
            s += sep + kind + " " + std::to_string(count);
            sep = ", ";
        }
    }
    // Listed and unlisted places are added, so the total doesn't depend on how many were listed.
    const long places = static_cast<long>(malformed.size()) + malformed_unlisted;
    if (places)
        s += "; " + std::to_string(places) + (places == 1 ? " malformed place" : " malformed places");
    return s;
}

std::string Report::full() const
{
    // Unlike summary(), every line here ends in a newline, and with nothing dropped or malformed
    // the page line stands alone.
    std::string s = pages_line(*this, page) + "\n";
    for (const auto &[kind, count] : dropped)
        s += "not kept: " + kind + ": " + std::to_string(count) + "\n";
    for (const auto &[offset, what] : malformed)
        s += "malformed at byte " + std::to_string(offset) + ": " + what + "\n";
    // These places have only a count, no offset or reason to print.
    if (malformed_unlisted)
        s += "malformed: " + std::to_string(malformed_unlisted) + " more places\n";
    return s;
}

}  // namespace prep
