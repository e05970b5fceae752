/* The embedded-window interface between the help viewer and a plug-in
 * module: the messages the viewer sends, the record it hands over with
 * them, and the module's entry procedure. */
#ifndef HPGL_EMBED_H
#define HPGL_EMBED_H

#include <X11/Intrinsic.h>
#include <X11/Xlib.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { MSG_CREATE = 0, MSG_DESTROY = 1, MSG_QUERY_SIZE = 2, MSG_QUERY_AUX = 3, MSG_RENDER = 4 };

/* On a 32-bit build the byte offsets are those of the viewer's host
 * interface table; on 64-bit it is the same record in native alignment. */
typedef struct EmbedData {
    long reserved0;          /* bytes 0-3 on a 32-bit build: never read */
    void *help_file;         /* viewer handle of the open help file */
    char *author_data;       /* NUL-terminated author data */
    long reserved1[3];       /* bytes 12-23: never read */
    unsigned short x_offset; /* printer passes: device offsets, pixels */
    unsigned short y_offset;
    int width; /* pixels */
    int height;
    Display *display;
    GC gc; /* printer passes only */
} EmbedData;

/* reply words: 0 and 1 receive the size for MSG_QUERY_SIZE, 2 receives 0
 * for MSG_QUERY_AUX. */
void HPGL_Proc(Widget w, EmbedData *data, int message, int *reply);
typedef void (*EmbedProc)(Widget w, EmbedData *data, int message, int *reply);

#ifdef __cplusplus
}
#endif

#endif
