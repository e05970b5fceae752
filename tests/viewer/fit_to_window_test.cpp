// The plots follow the window and the zoom keeps the reader's place, driven
// through the toolkit on the test server: the shell resized as a window
// manager resizes it, the View menu's items and the wheel with Ctrl.

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <Xm/FileSB.h>
#include <Xm/ScrollBar.h>
#include <Xm/ScrolledW.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>

#include <cmath>
#include <string>
#include <vector>

#include "run.h"
#include "running_viewer.h"
#include "viewer/hpglview/hpglview_events.h"
#include "viewer/hpglview/hpglview_window.h"
#include "xenv.h"

namespace {

struct Size {
    int width = 0, height = 0;
};

Size size_of(Widget w)
{
    Dimension width = 0, height = 0;
    XtVaGetValues(w, XmNwidth, &width, XmNheight, &height, nullptr);
    return {width, height};
}

Widget clip_of(const RunningViewer &r)
{
    Widget clip = nullptr;
    XtVaGetValues(r.v.scrolled, XmNclipWindow, &clip, nullptr);
    return clip;
}

// What the zoom level at the foot of the window says.
std::string zoom_level(const RunningViewer &r)
{
    Widget label = r.find("*zoom_level");
    if (!label)
        return "(no zoom level)";
    XmString s = nullptr;
    XtVaGetValues(label, XmNlabelString, &s, nullptr);
    char *text =
        static_cast<char *>(XmStringUnparse(s, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
    std::string t = text ? text : "";
    XtFree(text);
    XmStringFree(s);
    return t;
}

// The horizontal scroll bar has something to scroll.
bool scrolls_sideways(const RunningViewer &r)
{
    Widget bar = nullptr;
    XtVaGetValues(r.v.scrolled, XmNhorizontalScrollBar, &bar, nullptr);
    int low = 0, high = 0, slider = 0;
    if (bar)
        XtVaGetValues(bar, XmNminimum, &low, XmNmaximum, &high, XmNsliderSize, &slider, nullptr);
    return bar && XtIsManaged(bar) && high - low > slider;
}

// The caption's height and its gap above each plot, as the server has them.
int caption_room(const RunningViewer &r, std::size_t i)
{
    const viewer::Plot &p = *r.v.plots[i];
    if (!p.caption || !XtIsManaged(p.caption))
        return 0;
    Position caption_y = 0, form_y = 0;
    XtVaGetValues(p.caption, XmNy, &caption_y, nullptr);
    XtVaGetValues(p.form, XmNy, &form_y, nullptr);
    return form_y - caption_y;
}

// One plot, with its caption, fills the view one way (but for the few
// pixels the view's frame takes when it scrolls) and fits the other,
// keeping the shape of the plot size.
void expect_fills_view(const RunningViewer &r, double shape)
{
    const Size view = size_of(clip_of(r));
    const viewer::Plot &p = *r.v.plots[0];
    const int room = caption_room(r, 0);
    EXPECT_LE(p.width, view.width);
    EXPECT_LE(p.height + room, view.height);
    EXPECT_TRUE(p.width >= view.width - 4 || p.height + room >= view.height - 4)
        << p.width << "x" << p.height << " (+" << room << ") in " << view.width << "x" << view.height;
    EXPECT_NEAR(static_cast<double>(p.width) / p.height, shape, 0.02);
}

// Resizes the shell as a window manager does, and waits until the toolkit
// has the new size.
void resize_shell(RunningViewer &r, int width, int height)
{
    XResizeWindow(r.v.dpy, XtWindow(r.v.shell), width, height);
    EXPECT_TRUE(r.wait([&] {
        const Size s = size_of(r.v.shell);
        return s.width == width && s.height == height;
    }));
}

TEST(FollowWindow, ABurstOfResizesCreatesTheWindowsOnceAtTheNewSize)
{
    const std::string plot = xenv::write_file("follow.hpgl", kCross);
    RunningViewer r({plot, plot});
    r.show();
    EXPECT_TRUE(r.v.fit) << "the view is fitted without a size";
    const int before = r.v.recreations;
    // A drag of the window's corner: several sizes one after the other,
    // all queued before the viewer sees the first.
    for (const Size s : {Size{700, 640}, Size{660, 600}, Size{620, 560}, Size{580, 520}, Size{560, 500}})
        XResizeWindow(r.v.dpy, XtWindow(r.v.shell), s.width, s.height);
    XSync(r.v.dpy, False);
    ASSERT_TRUE(r.wait([&] { return r.v.recreations > before && r.v.fit_timer == 0; }))
        << "the plots follow the window";
    EXPECT_EQ(r.v.recreations, before + 1) << "once for the burst";
    const Size shell = size_of(r.v.shell);
    EXPECT_EQ(shell.width, 560);
    EXPECT_EQ(shell.height, 500);
    ASSERT_TRUE(r.wait_drawn());
    expect_fills_view(r, 800.0 / 520.0);
    const viewer::Plot &p = *r.v.plots[1];
    EXPECT_EQ(p.width, r.v.plots[0]->width);
    EXPECT_TRUE(r.capture(1) == fresh_window_pixels(plot, p.width, p.height)) << p.width << "x" << p.height;

    // A zoom step leaves the fit: the plots keep their size; Fit page
    // fits them at once.
    r.activate("*view_menu.zoom_out");
    EXPECT_FALSE(r.v.fit);
    const int zoomed = r.v.recreations;
    resize_shell(r, 760, 640);
    EXPECT_EQ(r.v.fit_timer, 0u) << "no fit is waiting";
    EXPECT_EQ(r.v.recreations, zoomed);
    r.activate("*view_menu.fit");
    EXPECT_TRUE(r.v.fit);
    ASSERT_TRUE(r.wait_drawn());
    expect_fills_view(r, 800.0 / 520.0);
    EXPECT_GT(r.v.plots[0]->width, 600);
}

// --size and the plotSize resource fix the size: resizing the window
// leaves the plots as they are, and Fit to window is off.
TEST(FollowWindow, AGivenSizeIsKept)
{
    const std::string plot = xenv::write_file("follow-fixed.hpgl", kCross);
    for (const std::vector<std::string> &given :
         {std::vector<std::string>{"--size", "320x208"}, std::vector<std::string>{"-xrm", "*plotSize: 320x208"}}) {
        std::vector<std::string> args = given;
        args.push_back(plot);
        RunningViewer r(args);
        r.show();
        EXPECT_FALSE(r.v.fit) << given[0];
        resize_shell(r, 500, 420);
        EXPECT_EQ(r.v.fit_timer, 0u) << given[0];
        EXPECT_EQ(r.v.recreations, 0) << given[0];
        EXPECT_EQ(r.v.plots[0]->width, 320) << given[0];
        EXPECT_EQ(r.v.plots[0]->height, 208) << given[0];
    }
}

TEST(FollowWindow, TheGeometryOptionsSizeIsFilled)
{
    const std::string plot = xenv::write_file("follow-geometry.hpgl", kCross);
    RunningViewer r({"-geometry", "640x400", plot});
    r.show();
    ASSERT_TRUE(r.wait([&] { return r.v.fit_timer == 0 && r.v.plots[0]->width < 640; }));
    ASSERT_TRUE(r.wait_drawn());
    expect_fills_view(r, 800.0 / 520.0);
    const viewer::Plot &p = *r.v.plots[0];
    EXPECT_TRUE(r.capture(0) == fresh_window_pixels(plot, p.width, p.height));
}

// The root coordinates of a widget's far corner.
void far_corner(const RunningViewer &r, Widget w, int *x, int *y)
{
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(r.v.dpy, XtWindow(w), &a));
    Window child = 0;
    XTranslateCoordinates(r.v.dpy, XtWindow(w), DefaultRootWindow(r.v.dpy), a.width, a.height, x, y, &child);
}

TEST(FollowWindow, TheFirstWindowFitsOnTheScreen)
{
    const std::string plot = xenv::write_file("follow-big.hpgl", kCross);
    RunningViewer r({"--size", "2000x1500", plot});
    r.show();
    const Screen *screen = DefaultScreenOfDisplay(r.v.dpy);
    int x = 0, y = 0;
    far_corner(r, r.v.shell, &x, &y);
    EXPECT_LE(x, WidthOfScreen(screen));
    EXPECT_LE(y, HeightOfScreen(screen));
    Widget vertical = nullptr, horizontal = nullptr;
    XtVaGetValues(r.v.scrolled, XmNverticalScrollBar, &vertical, XmNhorizontalScrollBar, &horizontal, nullptr);
    for (Widget bar : {vertical, horizontal}) {
        far_corner(r, bar, &x, &y);
        EXPECT_LE(x, WidthOfScreen(screen)) << XtName(bar);
        EXPECT_LE(y, HeightOfScreen(screen)) << XtName(bar);
    }
    EXPECT_EQ(r.v.plots[0]->width, 2000) << "the plot keeps its size, and the view scrolls";
}

// Where a point of the view is on the plots, as the server places their
// canvases: plot i, at fractions of its width and height.
struct Place {
    int plot = -1;
    double fx = 0, fy = 0;
};

Place place_at(const RunningViewer &r, int x, int y)
{
    Place at;
    Window clip = XtWindow(clip_of(r));
    for (std::size_t i = 0; i < r.v.plots.size(); ++i) {
        const viewer::Plot &p = *r.v.plots[i];
        int cx = 0, cy = 0;
        Window child = 0;
        XTranslateCoordinates(r.v.dpy, clip, XtWindow(p.canvas), x, y, &cx, &cy, &child);
        if (cy >= 0 && cy < p.height) {
            at.plot = static_cast<int>(i);
            at.fx = static_cast<double>(cx) / p.width;
            at.fy = static_cast<double>(cy) / p.height;
        }
    }
    return at;
}

void set_bar(const RunningViewer &r, const char *which, int value)
{
    Widget bar = nullptr;
    XtVaGetValues(r.v.scrolled, which, &bar, nullptr);
    int slider = 0, increment = 0, page = 0;
    XtVaGetValues(bar, XmNsliderSize, &slider, XmNincrement, &increment, XmNpageIncrement, &page, nullptr);
    XmScrollBarSetValues(bar, value, slider, increment, page, True);
}

void expect_same_place(const Place &before, const Place &after, const RunningViewer &r, const std::string &what)
{
    ASSERT_GE(after.plot, 0) << what;
    EXPECT_EQ(after.plot, before.plot) << what;
    const viewer::Plot &p = *r.v.plots[after.plot];
    EXPECT_NEAR(after.fx, before.fx, 1.5 / p.width) << what;
    EXPECT_NEAR(after.fy, before.fy, 1.5 / p.height) << what;
}

TEST(ZoomKeepsPlace, ThePointAtTheCentreOfTheViewStays)
{
    const std::string plot = xenv::write_file("place.hpgl", kCross);
    RunningViewer r({"--size", "320x208", "-geometry", "300x260", plot, plot, plot});
    r.show();
    set_bar(r, XmNverticalScrollBar, 260);
    set_bar(r, XmNhorizontalScrollBar, 20);
    viewer::drain(r.v);
    const Size view = size_of(clip_of(r));
    for (const char *item : {"*view_menu.zoom_in", "*view_menu.zoom_in", "*view_menu.zoom_out"}) {
        const Place before = place_at(r, view.width / 2, view.height / 2);
        ASSERT_EQ(before.plot, 1) << "the view is on the second plot";
        const int width = r.v.plots[0]->width;
        r.activate(item);
        ASSERT_TRUE(r.wait_drawn());
        ASSERT_NE(r.v.plots[0]->width, width) << item;
        expect_same_place(before, place_at(r, view.width / 2, view.height / 2), r, item);
    }
}

TEST(ZoomKeepsPlace, TheWheelWithCtrlZoomsAboutThePointer)
{
    const std::string plot = xenv::write_file("place-wheel.hpgl", kCross);
    RunningViewer r({"--size", "320x208", "-geometry", "300x260", plot, plot, plot});
    r.show();
    set_bar(r, XmNverticalScrollBar, 200);
    viewer::drain(r.v);
    struct Step {
        unsigned button;
        int width;  // of the plots after it
    };
    // A point in the view's upper left quarter, over the second plot.
    const int x = 70, y = 90;
    for (const Step s : {Step{Button4, 400}, Step{Button4, 500}, Step{Button5, 400}}) {
        const Place before = place_at(r, x, y);
        ASSERT_GE(before.plot, 0);
        const viewer::Plot &p = *r.v.plots[before.plot];
        int cx = 0, cy = 0;
        Window child = 0;
        XTranslateCoordinates(r.v.dpy, XtWindow(clip_of(r)), XtWindow(p.canvas), x, y, &cx, &cy, &child);
        XEvent e{};
        e.xbutton.type = ButtonPress;
        e.xbutton.display = r.v.dpy;
        e.xbutton.window = XtWindow(p.canvas);
        e.xbutton.button = s.button;
        e.xbutton.state = ControlMask;
        e.xbutton.x = cx;
        e.xbutton.y = cy;
        e.xbutton.same_screen = True;
        XSendEvent(r.v.dpy, XtWindow(p.canvas), True, ButtonPressMask, &e);
        ASSERT_TRUE(r.wait([&] { return r.v.plots[0]->width == s.width; })) << "the wheel with Ctrl zooms";
        ASSERT_TRUE(r.wait_drawn());
        expect_same_place(before, place_at(r, x, y), r, std::to_string(s.width));
    }
}

// Fit page (Ctrl+0) and Fit width (Ctrl+9, w) set the view, as actions:
// done again they fit again, never turn fitting off; the view stays
// fitted through resizes until a zoom leaves it; the zoom level says it.
TEST(FitActions, FitPageAndFitWidthSetTheViewAndAZoomLeavesIt)
{
    const std::string plot = xenv::write_file("fit-actions.hpgl", kCross);
    RunningViewer r({"-geometry", "700x600", plot});
    r.show();
    ASSERT_TRUE(r.wait_drawn());
    EXPECT_TRUE(r.v.fit);
    EXPECT_FALSE(r.v.fit_width);
    expect_fills_view(r, 800.0 / 520.0);
    EXPECT_EQ(zoom_level(r).find("(fit page)"), zoom_level(r).size() - 10) << zoom_level(r);

    struct Step {
        const char *what;
        unsigned long key;
        unsigned int modifiers;
        bool width;
    } steps[] = {
        {"Ctrl+0", XK_0, ControlMask, false},
        {"Ctrl+0 again", XK_0, ControlMask, false},
        {"w", XK_w, 0, true},
        {"w again", XK_w, 0, true},
        {"Ctrl+0 after w", XK_0, ControlMask, false},
        {"Ctrl+9", XK_9, ControlMask, true},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        r.press(s.key, s.modifiers);
        ASSERT_TRUE(r.wait([&] { return r.v.fit && r.v.fit_width == s.width && r.v.fit_timer == 0; }));
        ASSERT_TRUE(r.wait_drawn());
        const Size view = size_of(clip_of(r));
        const viewer::Plot &p = *r.v.plots[0];
        if (s.width) {
            EXPECT_NEAR(p.width, view.width, 4) << "as wide as the view";
            EXPECT_NE(zoom_level(r).find("(fit width)"), std::string::npos) << zoom_level(r);
        } else {
            expect_fills_view(r, 800.0 / 520.0);
            EXPECT_NE(zoom_level(r).find("(fit page)"), std::string::npos) << zoom_level(r);
        }
        EXPECT_EQ(zoom_level(r).find("Zoom " + std::to_string(static_cast<int>(std::lround(r.v.zoom * 100))) + "%"), 0u)
            << zoom_level(r);
    }

    // Fitted to the width, a resize keeps it so.
    resize_shell(r, 520, 600);
    ASSERT_TRUE(r.wait([&] { return r.v.fit_timer == 0 && r.v.plots[0]->width < 520; }));
    EXPECT_NEAR(r.v.plots[0]->width, size_of(clip_of(r)).width, 4);

    // A zoom, by key or wheel, leaves the fit; the level shows the zoom alone.
    r.activate("*view_menu.zoom_in");
    EXPECT_FALSE(r.v.fit);
    EXPECT_EQ(zoom_level(r), "Zoom " + std::to_string(static_cast<int>(std::lround(r.v.zoom * 100))) + "%");
    const int width = r.v.plots[0]->width;
    resize_shell(r, 640, 560);
    EXPECT_EQ(r.v.fit_timer, 0u) << "no fit is waiting";
    EXPECT_EQ(r.v.plots[0]->width, width);
}

// Opening a second plot into a fitted view fits the view again: the two
// stack within its width, with no horizontal scroll bar.
TEST(FitActions, OpeningAPlotIntoAFittedViewKeepsItFitted)
{
    const std::string a = xenv::write_file("fit-open-a.hpgl", kCross);
    const std::string b = xenv::write_file("fit-open-b.hpgl", kCross);
    RunningViewer r({"-geometry", "700x500", a});
    r.show();
    ASSERT_TRUE(r.v.fit);
    r.activate("*file_menu.open");
    ASSERT_NE(r.v.open_dialog, nullptr);
    XmTextFieldSetString(XmFileSelectionBoxGetChild(r.v.open_dialog, XmDIALOG_TEXT), const_cast<char *>(b.c_str()));
    r.click(XmFileSelectionBoxGetChild(r.v.open_dialog, XmDIALOG_OK_BUTTON));
    ASSERT_EQ(r.v.plots.size(), 2u);
    ASSERT_TRUE(r.wait_drawn());
    EXPECT_TRUE(r.v.fit);
    const Size view = size_of(clip_of(r));
    EXPECT_FALSE(scrolls_sideways(r)) << r.v.plots[1]->width << " in " << view.width;
    EXPECT_LE(r.v.plots[1]->width, view.width);
}

// A snapshot with -geometry is of the plots fitted to that window.
TEST(FitActions, ASnapshotWithGeometryIsOfThePlotsFittedToIt)
{
    const std::string plot = xenv::write_file("fit-snapshot.hpgl", kCross);
    const std::string png = scratch_path("fit-snapshot.png");
    const Outcome out = hpglview({"-geometry", "1000x900", "--snapshot", png, plot});
    ASSERT_EQ(out.status, 0) << out.err;
    const Image image = read_png(png);
    EXPECT_GT(image.width, 950) << "as wide as the window, nearly";
    EXPECT_NEAR(static_cast<double>(image.width) / image.height, 800.0 / 520.0, 0.02);
    const Outcome plain = hpglview({"--snapshot", png, plot});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(read_png(png).width, 800) << "without it, the plot size";
}

}  // namespace
