// Watching the plots' files.

#include "hpglview_watch.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "hpglview_menus.h"
#include "hpglview_prepare.h"
#include "hpglview_sources.h"

namespace viewer {

namespace {

// How long the files must stay put before the plots are read again.
constexpr unsigned long kSettleMs = 250;

// The watched folders by watch descriptor, and the files looked for in
// them (as real paths). One viewer watches at a time.
struct Watched {
    std::map<int, std::string> folders;
    std::set<std::string> files;
};

Watched &watched()
{
    static Watched w;
    return w;
}

// The real path of the plain file the plot shows, or "" for a help-file
// member or a file that is not there.
std::string watched_file(const Plot &p)
{
    const std::string source = plot_source(unprepared(p.author));
    if (source.empty() || source[0] == '!')
        return "";
    char *real = realpath(source.c_str(), nullptr);
    if (!real)
        return "";
    std::string path = real;
    std::free(real);
    return path;
}

bool all_there(const Watched &w)
{
    for (const std::string &f : w.files) {
        struct stat st;
        if (stat(f.c_str(), &st) != 0)
            return false;
    }
    return true;
}

void on_settled(XtPointer client, XtIntervalId *)
{
    Viewer &v = *static_cast<Viewer *>(client);
    v.watch_timer = 0;
    // A file an editor removed before renaming its new one in: the
    // rename is still to come.
    if (!all_there(watched()))
        return;
    reload(v);
}

void settle(Viewer &v)
{
    if (v.watch_timer)
        XtRemoveTimeOut(v.watch_timer);
    v.watch_timer = XtAppAddTimeOut(v.app, kSettleMs, on_settled, &v);
}

void on_change(XtPointer client, int *fd, XtInputId *)
{
    Viewer &v = *static_cast<Viewer *>(client);
    alignas(inotify_event) char buffer[8192];
    const ssize_t n = read(*fd, buffer, sizeof buffer);
    for (ssize_t at = 0; n > 0 && at < n;) {
        const auto *e = reinterpret_cast<const inotify_event *>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        ++v.watch_events;
        const auto folder = watched().folders.find(e->wd);
        if (folder == watched().folders.end() || !e->len)
            continue;
        if (!watched().files.count(folder->second + "/" + e->name))
            continue;
        if (e->mask & (IN_CLOSE_WRITE | IN_MOVED_TO))
            settle(v);  // a whole file
        else if (v.watch_timer)
            settle(v);  // still changing: later
    }
}

}  // namespace

void stop_watching(Viewer &v)
{
    if (v.watch_timer)
        XtRemoveTimeOut(v.watch_timer);
    v.watch_timer = 0;
    if (v.watch_input)
        XtRemoveInput(v.watch_input);
    v.watch_input = 0;
    if (v.watch_fd >= 0)
        close(v.watch_fd);
    v.watch_fd = -1;
    watched() = Watched{};
}

void watch_plots(Viewer &v)
{
    stop_watching(v);
    if (!v.watching || !v.app)
        return;
    Watched w;
    for (const auto &p : v.plots)
        if (const std::string file = watched_file(*p); !file.empty())
            w.files.insert(file);
    if (w.files.empty())
        return;
    v.watch_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (v.watch_fd < 0)
        return;
    for (const std::string &file : w.files) {
        const std::string folder = file.substr(0, file.rfind('/'));
        const int wd = inotify_add_watch(v.watch_fd, folder.empty() ? "/" : folder.c_str(),
                                         IN_CLOSE_WRITE | IN_MOVED_TO | IN_MODIFY | IN_CREATE);
        if (wd >= 0)
            w.folders[wd] = folder;
    }
    watched() = w;
    v.watch_input = XtAppAddInput(v.app, v.watch_fd, reinterpret_cast<XtPointer>(XtInputReadMask), on_change, &v);
}

void set_watching(Viewer &v, bool on)
{
    v.watching = on;
    watch_plots(v);
}

}  // namespace viewer
