// An embedded window driven as the viewer drives it, with the record and
// the drawing area looked up the way the module finds them, and a few
// guards for process state (HOME, the working directory, the default
// visual) that the frame's tests change for a while.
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

// A colour file (or any file) of its own for every call.
inline std::string file(const std::string &content)
{
    static int count = 0;
    return xenv::write_file("frame" + std::to_string(++count), content);
}

// A window whose MSG_CREATE runs when create() is called, so a test can
// prepare the display and capture what creation writes. The form is
// 400 x 300 whatever size the EmbedData reports, and the reply words start
// out as values the module would never give.
struct Plot : EmbeddedPlot {
    // author: the author data, or nullopt for a null author_data.
    // width, height: the size the viewer reports in EmbedData.
    explicit Plot(std::optional<std::string> author_data, int width = 1000, int height = 650,
                  Display *dpy = nullptr)
        : EmbeddedPlot(std::move(author_data), width, height, xenv::make_window(400, 300, dpy))
    {
        reply[0] = 7, reply[1] = 8, reply[2] = 9;
    }

    // MSG_CREATE; returns what creation wrote to standard error.
    std::string create()
    {
        return xenv::capture_stderr([&] { EmbeddedPlot::create(); });
    }
    // One MSG_RENDER with the recording cleared first; returns standard error.
    std::string render(EmbedData *with = nullptr)
    {
        recording::reset();
        return xenv::capture_stderr([&] { EmbeddedPlot::render(with); });
    }
};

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

// The pixel the 24-bit TrueColor test server gives a colour.
constexpr unsigned long truecolor_pixel(unsigned r, unsigned g, unsigned b)
{
    return (static_cast<unsigned long>(r >> 8) << 16) | ((g >> 8) << 8) | (b >> 8);
}

}  // namespace frame

#endif
