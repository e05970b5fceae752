// Arbitrary bytes as a plot, through whole rendering passes of records
// created once: the bytes after the first are the plot, read once from a
// plain file and once as a baggage member of a zip help file (stored or
// compressed, as the first byte's lowest bit says). The two sources must
// give exactly the same drawing calls. The drawing library is the
// recording one, so the passes run entirely in this process; fonts come
// from the X server.

#include <zip.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "recording_drawlib.h"
#include "viewer/services/helpfile.h"

namespace {

fuzz::Record *plain = nullptr;
fuzz::Record *baggage = nullptr;
std::string plot_path;
std::string zip_path;

void write_help_file(const uint8_t *bytes, size_t size, bool compress)
{
    int err = 0;
    zip_t *z = zip_open(zip_path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        fuzz::fail("cannot create the help file");
    zip_source_t *src = zip_source_buffer(z, size ? bytes : nullptr, size, 0);
    const zip_int64_t index = zip_file_add(z, "plot.hpgl", src, ZIP_FL_OVERWRITE);
    if (index < 0)
        fuzz::fail("cannot add the member");
    zip_set_file_compression(z, static_cast<zip_uint64_t>(index), compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 1);
    if (zip_close(z) != 0)
        fuzz::fail("cannot write the help file");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::init();
    plot_path = fuzz::scratch() + "/plot.hpgl";
    zip_path = fuzz::scratch() + "/help.zip";
    plain = fuzz::new_window(1000, 650);
    fuzz::create(plain, plot_path);
    baggage = fuzz::new_window(1000, 650);
    fuzz::create(baggage, "!plot.hpgl");
    if (!fuzz::instance(plain) || !fuzz::instance(baggage))
        fuzz::fail("no record after MSG_CREATE");
    return 0;
}

// The calls of a pass, without what differs from pass to pass by itself:
// the font ids the server hands out.
std::vector<PdCall> pass_calls()
{
    std::vector<PdCall> calls = recording::calls();
    for (PdCall &c : calls) {
        if (c.kind == PdCall::LoadFont || c.kind == PdCall::QueryFont)
            c.value = 0;
        c.font = 0;
    }
    return calls;
}

bool same(const std::vector<PdCall> &a, const std::vector<PdCall> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const PdCall &x = a[i], &y = b[i];
        if (x.kind != y.kind || x.dpy != y.dpy || x.gc != y.gc || x.value != y.value || x.line_style != y.line_style ||
            x.ints != y.ints || x.text != y.text)
            return false;
    }
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t selector = data[0];
    ++data;
    --size;

    recording::reset();
    fuzz::write_file("plot.hpgl", data, size);
    fuzz::render(plain);
    const std::vector<PdCall> from_file = pass_calls();

    recording::reset();
    write_help_file(data, size, selector & 1);
    std::string error;
    HelpFile *help = help_file_open(zip_path.c_str(), &error);
    if (!help)
        fuzz::fail("the help file just written does not open");
    fuzz::render(baggage, help);
    help_file_close(help);
    const std::vector<PdCall> from_baggage = pass_calls();
    recording::reset();

    // Every pass starts by asking for the target and loading the font.
    if (from_file.size() < 2 || from_file[0].kind != PdCall::IsPrinter || from_file[1].kind != PdCall::LoadFont)
        fuzz::fail("a pass that does not begin with the target and the font");
    if (!same(from_file, from_baggage))
        fuzz::fail("a plain file and a baggage member of the same bytes draw differently");
    return 0;
}
