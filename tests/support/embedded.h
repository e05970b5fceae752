// An embedded plot window driven as the viewer drives it: an XmForm in a
// shell, the EmbedData the viewer passes with every message, and the reply
// words. MSG_DESTROY is sent by destroy() or at the end of the object's
// life; the plot's record and its drawing area are found the way the
// module finds them.
#ifndef HPGL_TESTS_EMBEDDED_H
#define HPGL_TESTS_EMBEDDED_H

#include <X11/Intrinsic.h>

#include <optional>
#include <string>

#include "embed.h"
#include "hpgl.h"
#include "xenv.h"

// Asks for a window whose MSG_CREATE waits for create(), so that a test
// can prepare the display first or look at what creation writes.
struct Deferred {};
inline constexpr Deferred deferred{};

struct EmbeddedPlot {
    xenv::Window window;
    std::optional<std::string> author;
    EmbedData data{};
    int reply[3] = {7, 8, 9};   // values the module never writes
    bool destroyed = false;     // set by destroy(), cleared by create(): the end of life
                                // sends MSG_DESTROY only to a created plot
    std::string create_errors;  // what MSG_CREATE wrote to standard error

    // author_data: the author data, or nullopt for a null author_data.
    // width, height: the size the viewer reports in EmbedData; the form
    // has that size (at least one pixel each way).
    // The first form sends MSG_CREATE at once.
    explicit EmbeddedPlot(std::optional<std::string> author_data, int width = 1000, int height = 650,
                          Display *dpy = nullptr);
    EmbeddedPlot(Deferred, std::optional<std::string> author_data, int width = 1000, int height = 650,
                 Display *dpy = nullptr);
    EmbeddedPlot(const EmbeddedPlot &) = delete;
    EmbeddedPlot &operator=(const EmbeddedPlot &) = delete;
    ~EmbeddedPlot();

    // The entry procedure with the message, on this window's data or the
    // data given.
    void send(int message, EmbedData *with = nullptr);
    // MSG_CREATE; returns what it wrote to standard error.
    std::string create();
    void destroy();
    // One MSG_RENDER pass; returns what it wrote to standard error. The
    // recording drawing library, where linked, is cleared first, so it
    // then holds this pass alone.
    std::string render(EmbedData *with = nullptr);
    // Maps the window and lets its exposes run their passes; returns what
    // they wrote to standard error, and the recording, cleared first,
    // holds those passes. Other test programs may share the server and
    // map windows over this one, so the canvas keeps backing store (what
    // is drawn under another window is kept, and its going away exposes
    // nothing), and the window goes to the lower right of the screen,
    // away from the others' default place.
    std::string show();

    // The record the module keeps in the form's XmNuserData.
    PlotInstance *record() const;
    // The drawing area the module puts in the form.
    Widget canvas() const;
};

#endif
