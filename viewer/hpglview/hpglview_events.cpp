// Running the toolkit's event loop until the viewer reaches a state.

#include "hpglview_events.h"

namespace viewer {

namespace {

// Runs the Xt event loop for callers that need a settled state: wait_until drains, tests its
// condition and only then blocks for one event, while a timer sets a flag that bounds the wait.
void on_timeout(XtPointer flag, XtIntervalId *)
{
    *static_cast<bool *>(flag) = true;
}

}  // namespace

void drain(Viewer &v)
{
    // The second round picks up what the server sends in answer to requests made by the first
    // round's handlers.
    for (int round = 0; round < 2; ++round) {
        XSync(v.dpy, False);
        while (XtAppPending(v.app))
            XtAppProcessEvent(v.app, XtIMAll);
    }
}

bool wait_until(Viewer &v, const std::function<bool()> &done, unsigned long milliseconds)
{
    bool expired = false;
    const XtIntervalId timer = XtAppAddTimeOut(v.app, milliseconds, on_timeout, &expired);
    for (;;) {
        drain(v);
        if (done())
            break;
        if (expired)
            return false;
        XtAppProcessEvent(v.app, XtIMAll);
    }
    // A fired timer is already gone; a pending one must be removed, as it points at the local
    // flag.
    if (!expired)
        XtRemoveTimeOut(timer);
    return true;
}

}  // namespace viewer
