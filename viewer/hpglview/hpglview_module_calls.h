// Calls into the module, with what it writes on standard error taken per
// plot. The module writes its messages to the process's standard error;
// around each call for a plot (creating, sizing, destroying and printing
// it, and every pass it draws at an expose) standard error points at a
// file of the viewer's own, and each line written there goes to the
// plot's messages (hpglview_messages.h) instead.
#ifndef HPGL_VIEWER_HPGLVIEW_HPGLVIEW_MODULE_CALLS_H
#define HPGL_VIEWER_HPGLVIEW_HPGLVIEW_MODULE_CALLS_H

#include <X11/Intrinsic.h>

#include "embed.h"
#include "hpglview_viewer.h"

namespace viewer {

// Sends the message to the module for plot p, its standard error taken.
void call_module(Viewer &v, Plot &p, EmbedData *data, int message, int *reply);

// For the canvas the module made for p: its expose callbacks (the
// module's passes) run with standard error taken, and after them the
// viewer counts the pass and notes what it drew.
void take_passes(Viewer &v, Plot &p);

}  // namespace viewer

#endif
