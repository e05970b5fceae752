// Printing the viewer's windows, one page each, through the module's
// printer pass.

#include "hpglview_print.h"

#include <cstdio>

namespace hpglview {

// Prints every window, one page each, through MSG_RENDER on a printer
// connection to the same server.
bool print_plots(Viewer &v, const std::string &path, PrintFormat format, std::string *error)
{
    CairoPrinter printer(DisplayString(v.dpy), format, path, v.options.paper, v.options.dpi);
    if (!printer.error().empty()) {
        *error = printer.error();
        return false;
    }
    for (auto &p : v.plots) {
        EmbedData data{};
        data.help_file = v.help_file;
        data.author_data = p->author.data();
        data.width = p->width;
        data.height = p->height;
        data.display = printer.display();
        data.gc = printer.gc();
        if (!printer.begin_page(p->width, p->height, &data.x_offset, &data.y_offset))
            break;
        int reply[3] = {0, 0, 0};
        v.proc(p->form, &data, MSG_RENDER, reply);
        XSync(printer.display(), False);
        printer.end_page();
    }
    if (!printer.finish() || !printer.error().empty()) {
        *error = printer.error();
        return false;
    }
    return true;
}

void say_printed(const Viewer &v, const std::string &path, PrintFormat format)
{
    std::printf("hpglview: printed %zu page%s to %s", v.plots.size(), v.plots.size() == 1 ? "" : "s",
                path.c_str());
    if (v.plots.size() > 1 && (format == PrintFormat::png || format == PrintFormat::svg))
        std::printf(" (and %s ...)", page_file(path, format, 1).c_str());
    std::printf("\n");
    std::fflush(stdout);
}

}  // namespace hpglview
