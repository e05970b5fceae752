// Plot windows driven as the viewer drives them, for the hostile-input
// tables, and zip archives written byte by byte, so that a help file can
// say what no archiver would write.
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

// Created when constructed, with what creation wrote to standard error
// kept; the form has the size the EmbedData reports.
struct Window : EmbeddedPlot {
    std::string create_errors;   // standard error of MSG_CREATE

    explicit Window(const std::string &author_data, int width = 1000, int height = 650,
                    Display *dpy = nullptr)
        : EmbeddedPlot(author_data, width, height, dpy)
    {
        create_errors = xenv::capture_stderr([&] { create(); });
    }

    // One MSG_RENDER pass, the recording cleared first; returns what the
    // pass wrote to standard error.
    std::string render(void *help_file = nullptr)
    {
        recording::reset();
        data.help_file = help_file;
        return xenv::capture_stderr([&] { EmbeddedPlot::render(); });
    }
};

// One member of a hand-written archive. The sizes the headers claim are
// the real ones unless given.
struct RawMember {
    std::string name;              // may hold NUL bytes
    std::string data;
    int64_t claimed_size = -1;     // the uncompressed size in both headers (and the
                                   // compressed one, for a stored member)
    bool deflate = false;          // method 8, else stored (method 0)
    bool wrong_crc = false;        // headers give a checksum the data does not have
};
// A zip archive of the members, with no data descriptors.
std::string raw_zip(const std::vector<RawMember> &members);

// The pixel the 24-bit TrueColor server gives a colour.
unsigned long truecolor_pixel(unsigned short red, unsigned short green, unsigned short blue);

}  // namespace hostile

#endif
