// An embedded plot window driven as the viewer drives it: an XmForm in a
// shell, the EmbedData the viewer passes with every message, and the reply
// words. MSG_CREATE is sent by create(), MSG_DESTROY by destroy() or at
// the end of the object's life; the plot's record and its drawing area are
// found the way the module finds them.
#ifndef HPGL_TESTS_EMBEDDED_H
#define HPGL_TESTS_EMBEDDED_H

#include <X11/Intrinsic.h>

#include <optional>
#include <string>

#include "embed.h"
#include "hpgl.h"
#include "xenv.h"

struct EmbeddedPlot {
    xenv::Window window;
    std::optional<std::string> author;
    EmbedData data{};
    int reply[3] = {0, 0, 0};
    bool destroyed = false;   // set by destroy(): the end of life sends no MSG_DESTROY

    // author_data: the author data, or nullopt for a null author_data.
    // width, height: the size the viewer reports in EmbedData; the form
    // has the same size unless a window of its own is given.
    EmbeddedPlot(std::optional<std::string> author_data, int width, int height, Display *dpy = nullptr);
    EmbeddedPlot(std::optional<std::string> author_data, int width, int height, xenv::Window form_window);
    EmbeddedPlot(const EmbeddedPlot &) = delete;
    EmbeddedPlot &operator=(const EmbeddedPlot &) = delete;
    ~EmbeddedPlot();

    // The entry procedure with the message, on this window's data or the
    // data given.
    void send(int message, EmbedData *with = nullptr);
    void create() { send(MSG_CREATE); }
    void destroy();
    void render(EmbedData *with = nullptr) { send(MSG_RENDER, with); }

    // The record the module keeps in the form's XmNuserData.
    PlotInstance *record() const;
    // The drawing area the module puts in the form.
    Widget canvas() const;
};

#endif
