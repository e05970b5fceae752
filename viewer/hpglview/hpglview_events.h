// Running the toolkit's event loop until the viewer reaches a state.
#ifndef HPGL_VIEWER_HPGLVIEW_HPGLVIEW_EVENTS_H
#define HPGL_VIEWER_HPGLVIEW_HPGLVIEW_EVENTS_H

#include <X11/Intrinsic.h>

#include <functional>

#include "hpglview_viewer.h"

namespace viewer {

// Handles every event that is queued or that the server still owes.
void drain(Viewer &v);

// Handles events until done() holds or the time is up; false when the
// time ran out first.
bool wait_until(Viewer &v, const std::function<bool()> &done, unsigned long milliseconds);

}  // namespace viewer

#endif
