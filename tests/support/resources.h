// What the tests measure to show that work leaves nothing behind: the
// resources the X server holds for a client connection, by type, and the
// bytes in use on this process's heap.
#ifndef HPGL_TESTS_RESOURCES_H
#define HPGL_TESTS_RESOURCES_H

#include <X11/Xlib.h>

#include <cstddef>
#include <map>
#include <string>

namespace resources {

// The server's resource counts for the connection that owns xid, by type
// name ("FONT", "GC", "WINDOW", ...), after an XSync; empty if the
// X-Resource extension does not answer.
std::map<std::string, int> server(Display *dpy, XID xid);

// The count of one resource type the server holds for the connection dpy
// itself (0 if it holds none), or -1 if the X-Resource extension does not
// answer. A short-lived probe window names the connection and is gone
// again, with the server synchronised, on return.
int server_count(Display *dpy, const char *type);

// Bytes in use on the heap: the C library's count, or the sanitizer
// runtime's when its allocator stands in for malloc.
std::size_t heap_in_use();

}  // namespace resources

#endif
