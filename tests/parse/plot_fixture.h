// An embedded plot window driven as the viewer drives it: created with
// MSG_CREATE on a form, drawn with MSG_RENDER (or an expose once shown),
// destroyed with MSG_DESTROY.
#ifndef HPGL_TESTS_PARSE_PLOT_FIXTURE_H
#define HPGL_TESTS_PARSE_PLOT_FIXTURE_H

#include <Xm/Xm.h>

#include <string>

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

struct Window {
    xenv::Window window;
    std::string author;
    EmbedData data{};
    int reply[3] = {0, 0, 0};

    explicit Window(const std::string &author_data, int width = 1000, int height = 650,
                    Display *dpy = nullptr)
        : window(xenv::make_window(width, height, dpy)), author(author_data)
    {
        data.author_data = author.data();
        data.width = width;
        data.height = height;
        data.display = XtDisplay(window.form);
        module().proc(window.form, &data, MSG_CREATE, reply);
    }
    Window(const Window &) = delete;
    Window &operator=(const Window &) = delete;
    ~Window()
    {
        module().proc(window.form, &data, MSG_DESTROY, reply);
        window.destroy();
    }

    PlotInstance *record() const
    {
        XtPointer p = nullptr;
        XtVaGetValues(window.form, XmNuserData, &p, nullptr);
        return static_cast<PlotInstance *>(p);
    }
    Widget canvas() const { return XtNameToWidget(window.form, "HPGL_Canvas"); }

    // One MSG_RENDER pass with the recording cleared first; returns what
    // the pass wrote to standard error.
    std::string render(EmbedData *with = nullptr)
    {
        recording::reset();
        return xenv::capture_stderr(
            [&] { module().proc(window.form, with ? with : &data, MSG_RENDER, reply); });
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
