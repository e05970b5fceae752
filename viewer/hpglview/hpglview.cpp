// hpglview: the stand-in help viewer. It loads the plot module as the help
// viewer does (dlopen, HPGL_Proc), gives it one embedded window per author
// data argument, and shows, prints or snapshots them.

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include "files/standard_descriptors.h"
#include "files/temporaries.h"
#include "hpglview_app.h"

int main(int argc, char **argv)
{
    // Before anything opens a file or the X connection.
    files::fill_closed_standard_descriptors();
    files::remove_temporaries_on_signals();
    viewer::Viewer v;
    viewer::start_viewer(v, argc, argv);
    const int status = viewer::run_viewer(v);
    viewer::end_viewer(v);
    // Give back what cairo and fontconfig keep for the outline fonts, so
    // that a leak checker sees only what the program itself kept.
    cairo_debug_reset_static_data();
    FcFini();
    return status;
}
