// What the preparation could not keep, and the malformed places it met.
#ifndef HPGL_PREP_REPORT_H
#define HPGL_PREP_REPORT_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace prep {

struct Report {
    // What could not be kept, counted by kind ("fills", "line widths", ...).
    std::vector<std::pair<std::string, long>> dropped;
    // Each malformed place: byte offset and what was wrong.
    std::vector<std::pair<std::uint64_t, std::string>> malformed;
    long malformed_unlisted = 0;  // malformed places beyond those listed
    int pages = 0;                // pages that hold a drawing
    int page = 1;                 // the page written
    bool drawable = false;        // something drawable was written

    std::string summary() const;  // one line
    std::string full() const;     // the whole list, one line each
};

}  // namespace prep

#endif
