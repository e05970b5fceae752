// Arbitrary bytes as a plot, through a whole rendering pass of a record
// created once. The first byte chooses the source: even, a plain file;
// odd, a baggage member of a zip help file (stored or compressed, by the
// next bit). The drawing library is the recording one, so the pass runs
// entirely in this process; fonts come from the X server.

#include <zip.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "helpfile.h"
#include "recording_drawlib.h"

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
    baggage = fuzz::new_window(640, 480);
    fuzz::create(baggage, "!plot.hpgl");
    if (!fuzz::instance(plain) || !fuzz::instance(baggage))
        fuzz::fail("no record after MSG_CREATE");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t selector = data[0];
    ++data;
    --size;
    recording::reset();
    if (selector & 1) {
        write_help_file(data, size, selector & 2);
        std::string error;
        HelpFile *help = help_file_open(zip_path.c_str(), &error);
        if (!help)
            fuzz::fail("the help file just written does not open");
        fuzz::render(baggage, help);
        help_file_close(help);
    } else {
        fuzz::write_file("plot.hpgl", data, size);
        fuzz::render(plain);
    }
    // Every pass starts by asking for the target and loading the font.
    const auto &calls = recording::calls();
    if (calls.size() < 2 || calls[0].kind != PdCall::IsPrinter || calls[1].kind != PdCall::LoadFont)
        fuzz::fail("a pass that does not begin with the target and the font");
    recording::reset();
    return 0;
}
