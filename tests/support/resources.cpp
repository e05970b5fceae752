#include "resources.h"

#include <X11/extensions/XRes.h>
#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of the heap in use (its malloc replaces
// the C library's, whose statistics then stay empty).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace resources {

std::map<std::string, int> server(Display *dpy, XID xid)
{
    XSync(dpy, False);
    std::map<std::string, int> out;
    int ntypes = 0;
    XResType *types = nullptr;
    if (!XResQueryClientResources(dpy, xid, &ntypes, &types))
        return out;
    for (int i = 0; i < ntypes; ++i) {
        char *name = XGetAtomName(dpy, types[i].resource_type);
        out[name ? name : "?"] = static_cast<int>(types[i].count);
        XFree(name);
    }
    XFree(types);
    return out;
}

int server_count(Display *dpy, const char *type)
{
    const ::Window probe = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    const std::map<std::string, int> counts = server(dpy, probe);
    XDestroyWindow(dpy, probe);
    XSync(dpy, False);
    // The probe window itself is counted: an empty answer is no answer.
    if (counts.empty())
        return -1;
    const auto it = counts.find(type);
    return it == counts.end() ? 0 : it->second;
}

std::size_t heap_in_use()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

}  // namespace resources
