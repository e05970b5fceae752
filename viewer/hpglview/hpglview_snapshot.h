// Snapshots: what the screen shows of the viewer's windows, read back
// from the X server into a PNG file.
#ifndef HPGL_VIEWER_HPGLVIEW_HPGLVIEW_SNAPSHOT_H
#define HPGL_VIEWER_HPGLVIEW_HPGLVIEW_SNAPSHOT_H

#include <string>

#include "hpglview_viewer.h"

namespace viewer {

// Shows the windows, lets their expose passes run, and writes what the
// screen shows of them, stacked, into a PNG; false, with a one-line
// reason, when it could not.
bool snapshot(Viewer &v, const std::string &path, std::string *error);

}  // namespace viewer

#endif
