#include "embedded.h"

#include <Xm/Xm.h>

#include <utility>

#include "module.h"

EmbeddedPlot::EmbeddedPlot(std::optional<std::string> author_data, int width, int height, Display *dpy)
    : EmbeddedPlot(std::move(author_data), width, height, xenv::make_window(width, height, dpy))
{
}

EmbeddedPlot::EmbeddedPlot(std::optional<std::string> author_data, int width, int height,
                           xenv::Window form_window)
    : window(form_window), author(std::move(author_data))
{
    data.author_data = author ? author->data() : nullptr;
    data.width = width;
    data.height = height;
    data.display = XtDisplay(window.form);
}

EmbeddedPlot::~EmbeddedPlot()
{
    if (!destroyed)
        send(MSG_DESTROY);
    window.destroy();
}

void EmbeddedPlot::send(int message, EmbedData *with)
{
    module().proc(window.form, with ? with : &data, message, reply);
}

void EmbeddedPlot::destroy()
{
    send(MSG_DESTROY);
    destroyed = true;
}

PlotInstance *EmbeddedPlot::record() const
{
    XtPointer p = nullptr;
    XtVaGetValues(window.form, XmNuserData, &p, nullptr);
    return static_cast<PlotInstance *>(p);
}

Widget EmbeddedPlot::canvas() const { return XtNameToWidget(window.form, "HPGL_Canvas"); }
