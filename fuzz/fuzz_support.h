// What the fuzz targets share: one toolkit display on the X server named by
// DISPLAY, embedded windows made as the viewer makes them, records created
// through the module's entry procedure, and a scratch directory.
#ifndef HPGL_FUZZ_SUPPORT_H
#define HPGL_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "embed.h"
#include "hpgl.h"

namespace fuzz {

// Opens the display (exits with a message when there is none), makes the
// scratch directory the working directory and HOME, so that no file
// outside it is ever read by name.
void init();

// The scratch directory, and a file written in it.
const std::string &scratch();
std::string write_file(const std::string &name, const void *bytes, std::size_t size);

// An embedded window with a record made by MSG_CREATE, kept for the run.
struct Record {
    Widget shell = nullptr;
    Widget form = nullptr;
    std::string author;
    EmbedData data{};
};
// An embedded window without a record yet.
Record *new_window(int width, int height);
// MSG_CREATE, MSG_RENDER and MSG_DESTROY on a window.
void create(Record *r, const std::string &author);
void render(Record *r, void *help_file = nullptr);
void destroy(Record *r);
// The window's record, or null (read the way the module finds it).
PlotInstance *instance(const Record *r);

// Stops the run with a message: an input broke an expectation.
[[noreturn]] void fail(const char *what);

}  // namespace fuzz

#endif
