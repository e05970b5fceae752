// Calls into the module, with what it writes on standard error taken per
// plot.

#include "hpglview_module_calls.h"

#include <Xm/Xm.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/temporaries.h"
#include "hpglview_messages.h"
#include "hpglview_prepare.h"
#include "hpglview_sources.h"

// In a sanitizer build, where the sanitizers write their reports; absent
// otherwise. A report made during a call into the module goes to the
// standard error the viewer keeps aside, so that it is not lost in the
// file of the module's messages when the process ends.
extern "C" void __sanitizer_set_report_fd(void *fd) __attribute__((weak));

namespace viewer {

namespace {

// The file the module's messages go to, and the standard error kept aside
// while they do. One call is taken at a time: a call made inside another
// (none is, today) counts as the outer call's.
struct Taking {
    int file = -1;         // unlinked at once: nothing is left behind
    bool no_file = false;  // it could not be made: messages go straight on
    int kept = -1;         // the standard error of before, while a call runs
    int depth = 0;
    bool pass_open = false;  // between the two ends of an expose's pass
    long drawn_before = 0;   // on the window, when the pass began
    std::string plot;        // the name of the plot of the call, for an exit inside it
};

Taking &taking()
{
    static Taking t;
    return t;
}

void report_to(int fd)
{
    if (__sanitizer_set_report_fd)
        __sanitizer_set_report_fd(reinterpret_cast<void *>(static_cast<std::intptr_t>(fd)));
}

// The module may end the process in a call: what it wrote before is then
// passed on as it is, with the plot's name.
void pass_on_at_exit()
{
    Taking &t = taking();
    if (t.depth == 0 || t.kept < 0)
        return;
    std::fflush(stderr);
    dup2(t.kept, STDERR_FILENO);
    report_to(STDERR_FILENO);
    std::string text;
    char buffer[4096];
    for (off_t at = 0;;) {
        const ssize_t n = pread(t.file, buffer, sizeof buffer, at);
        if (n <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            std::fprintf(stderr, "hpglview: %s: %s\n", t.plot.c_str(), text.substr(start, end - start).c_str());
        start = end + 1;
    }
}

bool make_file(Taking &t)
{
    if (t.file >= 0)
        return true;
    if (t.no_file)
        return false;
    // Made listed, so that a signal between its making and its unlink
    // below does not leave it behind.
    std::string name = files::temporary_folder() + "/hpglview-messages-XXXXXX";
    t.file = files::make_temporary_file(name);
    if (t.file >= 0)
        fcntl(t.file, F_SETFD, FD_CLOEXEC);
    if (t.file < 0) {
        t.no_file = true;
        std::fprintf(stderr,
                     "hpglview: cannot make a file for the module's messages in %s; they are not sorted "
                     "by plot\n",
                     files::temporary_folder().c_str());
        return false;
    }
    unlink(name.c_str());
    files::unlist_temporary(name);
    std::atexit(pass_on_at_exit);
    return true;
}

bool begin(Plot &p)
{
    Taking &t = taking();
    if (t.depth > 0) {
        ++t.depth;
        return true;
    }
    if (!make_file(t))
        return false;
    std::fflush(stderr);
    if (ftruncate(t.file, 0) != 0 || lseek(t.file, 0, SEEK_SET) != 0)
        return false;
    t.kept = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (t.kept < 0)
        return false;
    if (dup2(t.file, STDERR_FILENO) < 0) {
        close(t.kept);
        t.kept = -1;
        return false;
    }
    report_to(t.kept);
    t.plot = p.name;
    t.depth = 1;
    return true;
}

// Puts standard error back and hands each line the module wrote to the
// plot's messages.
void end(Viewer &v, Plot &p)
{
    Taking &t = taking();
    if (--t.depth > 0)
        return;
    std::fflush(stderr);
    dup2(t.kept, STDERR_FILENO);
    close(t.kept);
    t.kept = -1;
    report_to(STDERR_FILENO);
    std::string line;
    char buffer[65536];
    for (off_t at = 0;;) {
        const ssize_t n = pread(t.file, buffer, sizeof buffer, at);
        if (n <= 0)
            break;
        at += n;
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] != '\n') {
                line += buffer[i];
                continue;
            }
            module_said(v, p, line);
            line.clear();
        }
    }
    module_said(v, p, line);
}

// Runs the plot's call with standard error taken, for as long as it
// lives.
struct Taken {
    Viewer &v;
    Plot &p;
    bool on;
    Taken(Viewer &viewer, Plot &plot) : v(viewer), p(plot), on(begin(plot)) {}
    ~Taken()
    {
        if (on)
            end(v, p);
    }
    Taken(const Taken &) = delete;
    Taken &operator=(const Taken &) = delete;
};

// Before the module's pass of an expose.
void pass_begins(Widget, XtPointer client, XtPointer)
{
    Plot &p = *static_cast<Plot *>(client);
    taking().drawn_before = drawn_on(p);
    taking().pass_open = begin(p);
}

// After it: the pass is counted, and what it drew noted. The module's pass
// of this expose ran before; the first pass of a window is its first
// expose.
void pass_ends(Widget, XtPointer client, XtPointer call)
{
    Plot &p = *static_cast<Plot *>(client);
    if (taking().pass_open) {
        taking().pass_open = false;
        end(*p.viewer, p);
    }
    auto *cb = static_cast<XmDrawingAreaCallbackStruct *>(call);
    if (!cb || !cb->event || cb->event->type != Expose || cb->event->xexpose.count == 0)
        ++p.exposes;
    note_pass(*p.viewer, p, drawn_on(p) - taking().drawn_before);
}

}  // namespace

void call_module(Viewer &v, Plot &p, EmbedData *data, int message, int *reply)
{
    Taken taken(v, p);
    v.proc(p.form, data, message, reply);
}

void take_passes(Viewer &v, Plot &p)
{
    p.viewer = &v;
    XtCallbackList list = nullptr;
    XtVaGetValues(p.canvas, XmNexposeCallback, &list, nullptr);
    std::vector<XtCallbackRec> module;
    for (; list && list->callback; ++list)
        module.push_back(*list);
    XtRemoveAllCallbacks(p.canvas, XmNexposeCallback);
    XtAddCallback(p.canvas, XmNexposeCallback, pass_begins, &p);
    for (const XtCallbackRec &c : module)
        XtAddCallback(p.canvas, XmNexposeCallback, c.callback, c.closure);
    XtAddCallback(p.canvas, XmNexposeCallback, pass_ends, &p);
}

}  // namespace viewer
