// Files that are no plot, known by their first bytes: pictures, documents,
// archives and programs a user may give the preparer by mistake.
#ifndef HPGL_PREP_READ_FILE_KIND_H
#define HPGL_PREP_READ_FILE_KIND_H

#include <cstddef>
#include <string_view>

namespace prep {

// What a file that begins with `head` is ("a PNG image"), or "" when its
// first bytes name no format but a plot's.
std::string_view foreign_format(std::string_view head);

// The bytes foreign_format needs at most.
constexpr std::size_t kFormatHeadBytes = 8;

}  // namespace prep

#endif
