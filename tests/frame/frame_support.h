// Guards for process state (HOME, the working directory, the default
// visual) that the frame's tests change for a while, and what the frame's
// tests share with the others: the embedded window, created when the test
// says, and the recording drawing library.
#ifndef HPGL_TESTS_FRAME_SUPPORT_H
#define HPGL_TESTS_FRAME_SUPPORT_H

#include <Xm/Xm.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "embedded.h"
#include "module.h"
#include "recording_drawlib.h"
#include "xenv.h"

namespace frame {

// Sets or unsets an environment variable until the end of the scope.
class EnvGuard {
public:
    EnvGuard(const char *name, const char *value) : name_(name)
    {
        if (const char *old = std::getenv(name))
            old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvGuard()
    {
        if (old_)
            setenv(name_.c_str(), old_->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    EnvGuard(const EnvGuard &) = delete;
    EnvGuard &operator=(const EnvGuard &) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// Changes the working directory until the end of the scope.
class CwdGuard {
public:
    explicit CwdGuard(const std::string &dir)
    {
        char buf[4096];
        if (getcwd(buf, sizeof buf))
            old_ = buf;
        if (chdir(dir.c_str()) != 0)
            std::abort();
    }
    ~CwdGuard()
    {
        if (chdir(old_.c_str()) != 0)
            std::abort();
    }
    CwdGuard(const CwdGuard &) = delete;
    CwdGuard &operator=(const CwdGuard &) = delete;

private:
    std::string old_;
};

// Makes the default visual of a display's default screen report the given
// number of colormap entries until the end of the scope. The visual is a
// client-side record, so this is what every client call sees; it lets a
// TrueColor server stand in for a monochrome one.
class MapEntriesGuard {
public:
    MapEntriesGuard(Display *dpy, int entries)
        : visual_(DefaultVisual(dpy, DefaultScreen(dpy))), old_(visual_->map_entries)
    {
        visual_->map_entries = entries;
    }
    ~MapEntriesGuard() { visual_->map_entries = old_; }
    MapEntriesGuard(const MapEntriesGuard &) = delete;
    MapEntriesGuard &operator=(const MapEntriesGuard &) = delete;

private:
    Visual *visual_;
    int old_;
};

}  // namespace frame

#endif
