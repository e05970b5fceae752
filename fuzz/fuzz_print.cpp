// Arbitrary bytes as a plot, through whole printer passes: the module's
// render message into the printer, in every format, on a few papers,
// window sizes and resolutions (and so a few page offsets). The first byte
// chooses them; the rest is the plot. Every pass must finish with a whole
// output file of its format, and the drawing must stay inside what the
// printer allows (sanitizers watch the arithmetic).

#include <X11/Xlib.h>
#include <cairo.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_support.h"
#include "viewer/services/printer/printer.h"

namespace {

struct Size {
    int width, height;
};
// A tiny window, one that fits the page, one scaled down onto it and one
// far larger than the page.
constexpr Size kSizes[] = {{1, 1}, {400, 260}, {1000, 650}, {16000, 16000}};
constexpr PrintFormat kFormats[] = {PrintFormat::pdf, PrintFormat::ps,  PrintFormat::eps, PrintFormat::svg,
                                    PrintFormat::png, PrintFormat::pdf, PrintFormat::ps,  PrintFormat::svg};
constexpr const char *kExtensions[] = {"pdf", "ps", "eps", "svg", "png", "pdf", "ps", "svg"};
constexpr int kDpis[] = {10, 24};  // PNG pages stay small, so that runs stay fast
constexpr const char *kMagic[] = {"%PDF-", "%!PS-Adobe", "%!PS-Adobe-3.0 EPSF", "<?xml", "\x89PNG"};

fuzz::Record *records[4] = {};
std::string plot_path;

std::string head_of(const std::string &path, std::size_t n)
{
    std::string head(n, '\0');
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return "";
    head.resize(std::fread(head.data(), 1, n, f));
    std::fclose(f);
    return head;
}

void print(fuzz::Record *r, PrintFormat format, const std::string &out, PaperSize paper, int dpi, bool two_pages)
{
    Printer printer(DisplayString(r->data.display), format, out, paper, dpi);
    if (!printer.error().empty())
        fuzz::fail("the printer does not start");
    for (int page = 0; page < (two_pages ? 2 : 1); ++page) {
        EmbedData d = r->data;
        d.display = printer.display();
        d.gc = printer.gc();
        if (!printer.begin_page(r->data.width, r->data.height, &d.x_offset, &d.y_offset))
            fuzz::fail("a page does not start");
        int reply[3] = {0, 0, 0};
        HPGL_Proc(r->form, &d, MSG_RENDER, reply);
        XSync(printer.display(), False);
        if (!printer.end_page())
            fuzz::fail("a page does not end");
    }
    if (!printer.finish()) {
        std::fprintf(stderr, "%s\n", printer.error().c_str());
        fuzz::fail("the print is not written");
    }
    const std::string magic = kMagic[static_cast<int>(format)];
    if (head_of(out, magic.size()) != magic)
        fuzz::fail("the output file is not whole");
    if (two_pages && one_page_per_file(format) && head_of(page_file(out, format, 1), magic.size()) != magic)
        fuzz::fail("the second page's file is not whole");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::init();
    plot_path = fuzz::scratch() + "/plot.hpgl";
    for (int i = 0; i < 4; ++i) {
        records[i] = fuzz::new_window(kSizes[i].width, kSizes[i].height);
        fuzz::create(records[i], plot_path);
        if (!fuzz::instance(records[i]))
            fuzz::fail("no record after MSG_CREATE");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t selector = data[0];
    fuzz::write_file("plot.hpgl", data + 1, size - 1);

    const int f = selector & 7;
    const PrintFormat format = kFormats[f];
    fuzz::Record *r = records[(selector >> 3) & 3];
    PaperSize paper{};
    paper_named((selector >> 5) & 1 ? "letter" : "a4", &paper);
    const int dpi = kDpis[(selector >> 6) & 1];
    const bool two_pages = selector >> 7;
    const std::string out = fuzz::scratch() + "/out." + kExtensions[f];

    print(r, format, out, paper, dpi, two_pages);
    // Cairo keeps the fonts of a job in caches of its own; given back, so
    // that the leak checker sees only what the printer itself kept.
    cairo_debug_reset_static_data();
    return 0;
}
