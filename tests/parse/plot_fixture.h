// An embedded plot window driven as the viewer drives it: created with
// MSG_CREATE on a form, drawn with MSG_RENDER (or an expose once shown),
// destroyed with MSG_DESTROY.
#ifndef HPGL_TESTS_PARSE_PLOT_FIXTURE_H
#define HPGL_TESTS_PARSE_PLOT_FIXTURE_H

#include <Xm/Xm.h>

#include <string>

#include "embedded.h"
#include "module.h"
#include "recording_drawlib.h"
#include "xenv.h"

namespace plot {

// A plot file of its own for every call.
inline std::string file(const std::string &content)
{
    static int count = 0;
    return xenv::write_file("plot" + std::to_string(++count) + ".hpgl", content);
}

// Created when constructed; the form has the size the EmbedData reports.
struct Window : EmbeddedPlot {
    explicit Window(const std::string &author_data, int width = 1000, int height = 650,
                    Display *dpy = nullptr)
        : EmbeddedPlot(author_data, width, height, dpy)
    {
        create();
    }

    // One MSG_RENDER pass with the recording cleared first; returns what
    // the pass wrote to standard error.
    std::string render(EmbedData *with = nullptr)
    {
        recording::reset();
        return xenv::capture_stderr([&] { EmbeddedPlot::render(with); });
    }

    // Realizes the window so that the canvas has an X window; the expose
    // passes this runs are recorded and then cleared.
    std::string show()
    {
        const std::string err = xenv::capture_stderr([&] { xenv::show(window); });
        recording::reset();
        return err;
    }
};

}  // namespace plot

#endif
