// Zip archives written byte by byte, so that a help file can say what no
// archiver would write; and what the hostile-input tables share with the
// other suites: the embedded window and the recording drawing library.
#ifndef HPGL_TESTS_HOSTILE_SUPPORT_H
#define HPGL_TESTS_HOSTILE_SUPPORT_H

#include <Xm/Xm.h>

#include <cstdint>
#include <string>
#include <vector>

#include "embedded.h"
#include "module.h"
#include "recording_drawlib.h"
#include "xenv.h"

namespace hostile {

// One member of a hand-written archive. The sizes the headers claim are
// the real ones unless given.
struct RawMember {
    std::string name;  // may hold NUL bytes
    std::string data;
    int64_t claimed_size = -1;  // the uncompressed size in both headers (and the
                                // compressed one, for a stored member)
    bool deflate = false;       // method 8, else stored (method 0)
    bool wrong_crc = false;     // headers give a checksum the data does not have
};
// A zip archive of the members, with no data descriptors.
std::string raw_zip(const std::vector<RawMember> &members);

}  // namespace hostile

#endif
