// What users of other plot viewers reach for: the plot read again when its
// file changes on disk, r to reload, a drag to pan, Shift and a drag to
// zoom to a rectangle, File > Close, an Open dialog that lists plot files,
// and Ctrl+A in its text field.

#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <Xm/FileSB.h>
#include <Xm/List.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "running_viewer.h"
#include "viewer/hpglview/hpglview_window.h"
#include "xenv.h"

namespace {

// Drives a live viewer on an X server and checks its state, its widgets and the pixels it paints.
// Each test writes its plots, starts a RunningViewer on them and calls show() before any input,
// since the later steps need realized windows. Pen colour serves as a version mark: in_pen()
// rewrites the cross in another pen, and shows() tells from a capture which version is on the
// screen. Effects that arrive through the event loop are awaited with r.wait(), while menu and
// toggle calls are checked as soon as they return.
constexpr unsigned long kRed = 0xff0000, kGreen = 0x00ff00, kBlue = 0x0000ff;  // pens 1 to 3, 24-bit server

// The cross in green, then in blue.
std::string in_pen(int pen)
{
    // Works on a copy, so kCross stays as it was. Only the one character after each SP is
    // replaced, so pen has to be a single digit, and the plot keeps its length.
    std::string plot = kCross;
    // Searching on from at + 2 steps past the SP just handled; searching from at would find the
    // same one for ever.
    for (std::size_t at = plot.find("SP"); at != std::string::npos; at = plot.find("SP", at + 2))
        plot[at + 2] = static_cast<char>('0' + pen);
    return plot;
}

bool shows(RunningViewer &r, unsigned long pixel)
{
    // The canvas is tested first, so nothing is captured while the plot has none and a waiting
    // caller just tries again. Exactly 100 pixels still count as not shown; plots must not be
    // empty.
    return r.v.plots[0]->canvas && r.capture(0).count(pixel) > 100;
}

TEST(Habits, RReloads)
{
    const std::string plot = xenv::write_file("habit-r.hpgl", kCross);
    // With watching off, only the key press below can bring the new contents to the screen.
    RunningViewer r({"-xrm", "*watchFiles: false", "--size", "300x195", plot});
    r.show();
    ASSERT_TRUE(shows(r, kRed));
    EXPECT_LT(r.v.watch_fd, 0) << "not watched with watchFiles false";
    xenv::write_file("habit-r.hpgl", in_pen(2));
    r.press(XK_r);
    // Green must be there and red gone, so new lines drawn over the old picture would not pass.
    EXPECT_TRUE(r.wait([&] { return shows(r, kGreen) && !shows(r, kRed); }));
}

TEST(Habits, AWatchedFileIsReadAgainWhenItChangesAndNotWhileItIsWritten)
{
    const std::string plot = xenv::write_file("habit-watch.hpgl", kCross);
    RunningViewer r({"--size", "300x195", plot});
    r.show();
    ASSERT_TRUE(shows(r, kRed));
    ASSERT_GE(r.v.watch_fd, 0);

    // Written in place.
    xenv::write_file("habit-watch.hpgl", in_pen(2));
    EXPECT_TRUE(r.wait([&] { return shows(r, kGreen) && !shows(r, kRed); })) << "written";

    // Replaced by a rename, as editors save.
    const std::string aside = xenv::write_file("habit-watch.hpgl.new", in_pen(3));
    // The rename puts a different file under the same name, unlike the write in place above, which
    // changes the contents of the existing one.
    ASSERT_EQ(rename(aside.c_str(), plot.c_str()), 0);
    EXPECT_TRUE(r.wait([&] { return shows(r, kBlue) && !shows(r, kGreen); })) << "renamed onto it";

    // Half written: the change is seen, and nothing is read while the file
    // is open for writing.
    ASSERT_TRUE(r.wait([&] { return r.v.watch_timer == 0; })) << "no reload is still to come";
    // Both baselines are taken once no reload is pending; a late one from the rename would
    // otherwise raise the count and look like a read of the half-written file.
    const int recreations = r.v.recreations;
    const long events = r.v.watch_events;
    // O_TRUNC empties the file at once, and the descriptor stays open across the checks that
    // follow.
    const int fd = open(plot.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    const std::string whole = in_pen(1);
    const std::string half = whole.substr(0, whole.size() / 2);
    ASSERT_EQ(write(fd, half.data(), half.size()), static_cast<ssize_t>(half.size()));
    // Waiting for a new event proves that the change was noticed; without it, the checks for no
    // timer and no reload could pass merely because nothing had arrived yet.
    ASSERT_TRUE(r.wait([&] { return r.v.watch_events > events; }));
    EXPECT_EQ(r.v.watch_timer, 0u) << "no reload waits for a file still open";
    EXPECT_EQ(r.v.recreations, recreations);
    EXPECT_EQ(r.message_line(), "");
    const std::string rest = whole.substr(half.size());
    ASSERT_EQ(write(fd, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
    ASSERT_EQ(close(fd), 0);
    EXPECT_TRUE(r.wait([&] { return shows(r, kRed) && !shows(r, kBlue); })) << "read once closed";
    EXPECT_EQ(r.message_line(), "");

    // View > Watch files turned off stops it.
    Widget toggle = r.find("*view_menu.watch");
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(XmToggleButtonGetState(toggle));
    // The last True makes Motif run the toggle's callbacks as a click would; with False only its
    // look would change and the watch would stay.
    XmToggleButtonSetState(toggle, False, True);
    EXPECT_LT(r.v.watch_fd, 0);
}

// The clip window's place on the screen.
void view_on_screen(RunningViewer &r, int *x, int *y)
{
    Widget clip = nullptr;
    XtVaGetValues(r.v.scrolled, XmNclipWindow, &clip, nullptr);
    Window child = 0;
    // Maps the clip window's own (0, 0) to root coordinates. The call demands the child argument,
    // which is not used here.
    XTranslateCoordinates(r.v.dpy, XtWindow(clip), DefaultRootWindow(r.v.dpy), 0, 0, x, y, &child);
}

// Reads the position from the scroll bar itself, so a test sees what the user would see.
int bar_value(RunningViewer &r, bool vertical)
{
    Widget bar = nullptr;
    XtVaGetValues(r.v.scrolled, vertical ? XmNverticalScrollBar : XmNhorizontalScrollBar, &bar, nullptr);
    int value = 0;
    XtVaGetValues(bar, XmNvalue, &value, nullptr);
    return value;
}

// A drag with the button from (x0, y0) to (x1, y1) of the view, the
// modifiers held, through the XTest extension.
void drag(RunningViewer &r, unsigned button, int x0, int y0, int x1, int y1, bool shift = false)
{
    // Looked up on every drag, because XTest takes screen positions while the callers give
    // positions in the view.
    int vx = 0, vy = 0;
    view_on_screen(r, &vx, &vy);
    Display *d = r.v.dpy;
    const KeyCode shift_key = XKeysymToKeycode(d, XK_Shift_L);
    XTestFakeMotionEvent(d, -1, vx + x0, vy + y0, CurrentTime);
    // Shift goes down before the button and comes up after it, so the press, the motions and the
    // release all carry the modifier.
    if (shift)
        XTestFakeKeyEvent(d, shift_key, True, CurrentTime);
    XTestFakeButtonEvent(d, button, True, CurrentTime);
    // Four even steps make real motion events between press and release. From 200 to 120 the
    // pointer passes 180, 160 and 140, and the last step lands exactly on the end point.
    for (int step = 1; step <= 4; ++step)
        XTestFakeMotionEvent(d, -1, vx + x0 + (x1 - x0) * step / 4, vy + y0 + (y1 - y0) * step / 4, CurrentTime);
    XTestFakeButtonEvent(d, button, False, CurrentTime);
    if (shift)
        XTestFakeKeyEvent(d, shift_key, False, CurrentTime);
    // Returns once the server has handled the requests; False keeps the resulting events queued
    // for the viewer to dispatch.
    XSync(d, False);
}

TEST(Habits, ADragPansTheView)
{
    const std::string plot = xenv::write_file("habit-pan.hpgl", kCross);
    // The plot is larger than the window both ways, which leaves the bars room to move.
    RunningViewer r({"--size", "800x520", "-geometry", "400x300", plot});
    r.show();
    for (const unsigned button : {Button2, Button1}) {
        SCOPED_TRACE(button);
        // Read anew for each button, as the second drag starts where the first left the view.
        const int across = bar_value(r, false), down = bar_value(r, true);
        drag(r, button, 200, 150, 120, 90);
        // The plot follows the pointer, so the bars move against it: 200 to 120 is 80 to the left
        // and adds 80 across, 150 to 90 is 60 up and adds 60 down.
        EXPECT_TRUE(r.wait([&] { return bar_value(r, false) == across + 80 && bar_value(r, true) == down + 60; }))
            << bar_value(r, false) << "," << bar_value(r, true) << " from " << across << "," << down;
        EXPECT_EQ(r.v.drag.kind, viewer::Viewer::Drag::none) << "the drag ended";
    }
}

TEST(Habits, ShiftAndADragZoomToTheRectangle)
{
    const std::string plot = xenv::write_file("habit-zoom.hpgl", kCross);
    RunningViewer r({"-geometry", "600x500", plot});
    r.show();
    ASSERT_TRUE(r.v.fit);
    const double before = r.v.zoom;
    Dimension view_w = 0, view_h = 0;
    Widget clip = nullptr;
    XtVaGetValues(r.v.scrolled, XmNclipWindow, &clip, nullptr);
    // Measured before the drag, as the zoom may change the room that the clip window has.
    XtVaGetValues(clip, XmNwidth, &view_w, XmNheight, &view_h, nullptr);
    drag(r, Button1, 100, 100, 200, 160, true);
    // The rectangle is 100 by 60, and the smaller ratio wins so that all of it fits. A view of 500
    // by 420 would give 5 and 7, hence a zoom 5 times the old one.
    const double expected = before * std::min(view_w / 100.0, view_h / 60.0);
    EXPECT_TRUE(r.wait([&] { return r.v.zoom > before * 2; })) << r.v.zoom;
    EXPECT_NEAR(r.v.zoom, expected, expected * 0.02);
    EXPECT_FALSE(r.v.fit) << "a zoom leaves the fit";
}

TEST(Habits, FileCloseRemovesThePlotInView)
{
    const std::string a = xenv::write_file("habit-close-a.hpgl", kCross);
    const std::string b = xenv::write_file("habit-close-b.hpgl", in_pen(2));
    RunningViewer r({"--size", "300x195", a, b});
    r.show();
    ASSERT_EQ(r.v.plots.size(), 2u);
    r.scroll_to_end();
    viewer::Plot *in_view = viewer::plot_at_centre(r.v);
    ASSERT_NE(in_view, nullptr);
    // Copied now, because in_view must not be used once its plot has been closed.
    const std::string gone = in_view->name;
    r.activate("*file_menu.close");
    ASSERT_EQ(r.v.plots.size(), 1u);
    EXPECT_NE(r.v.plots[0]->name, gone);
    char *title = nullptr;
    XtVaGetValues(r.v.shell, XmNtitle, &title, nullptr);
    EXPECT_EQ(std::string(title), "hpglview: " + r.v.plots[0]->name);
    // The remaining plot is drawn before the next close, which then covers removing the last one.
    ASSERT_TRUE(r.wait_drawn());
    r.activate("*file_menu.close");
    EXPECT_TRUE(r.v.plots.empty());
}

// The names a file selection dialog lists.
std::vector<std::string> listed(Widget dialog)
{
    // The items belong to the dialog and are not freed here, unlike the text unparsed from each.
    XmStringTable items = nullptr;
    int count = 0;
    XtVaGetValues(dialog, XmNfileListItems, &items, XmNfileListItemCount, &count, nullptr);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        char *text = static_cast<char *>(
            XmStringUnparse(items[i], nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
        const std::string path = text ? text : "";
        XtFree(text);
        // Keeps what follows the last slash. With no slash, rfind gives npos, and npos + 1 wraps
        // to 0, so the whole name stays.
        names.push_back(path.substr(path.rfind('/') + 1));
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Habits, TheOpenDialogListsPlotFilesAndCtrlASelectsItsText)
{
    // A fresh directory, so the lists compared below hold nothing but these seven files.
    const std::string folder = fresh_dir("habit-open");
    for (const char *name : {"a.plt", "b.HPGL", "c.hp", "d.pcl", "e.txt", "f.hpg", "g.hpp"})
        put_file(folder + "/" + name, kCross);
    const std::string plot = xenv::write_file("habit-open.hpgl", kCross);
    RunningViewer r({"--size", "300x195", plot});
    r.show();
    r.activate("*file_menu.open");
    Widget dialog = r.v.open_dialog;
    ASSERT_NE(dialog, nullptr);
    XmString mask = XmStringCreateLocalized(const_cast<char *>((folder + "/*").c_str()));
    XmFileSelectionDoSearch(dialog, mask);
    XmStringFree(mask);
    // b.HPGL shows that case is ignored, and g.hpp that a name merely beginning like a plot ending
    // is left out.
    EXPECT_EQ(listed(dialog), (std::vector<std::string>{"a.plt", "b.HPGL", "c.hp", "d.pcl", "f.hpg"}));
    Widget all = XtNameToWidget(dialog, "all_files");
    ASSERT_NE(all, nullptr);
    // Notifying runs the callbacks, which must refill the list without another search from the
    // test.
    XmToggleButtonSetState(all, True, True);
    EXPECT_EQ(listed(dialog),
              (std::vector<std::string>{"a.plt", "b.HPGL", "c.hp", "d.pcl", "e.txt", "f.hpg", "g.hpp"}));

    Widget text = XmFileSelectionBoxGetChild(dialog, XmDIALOG_TEXT);
    const std::string typed = folder + "/a.plt";
    XmTextFieldSetString(text, const_cast<char *>(typed.c_str()));
    // Gives the text field the keyboard focus within the dialog, so the key press reaches it.
    XmProcessTraversal(text, XmTRAVERSE_CURRENT);
    r.press(XK_a, ControlMask, XtParent(dialog));
    char *now = XmTextFieldGetString(text);
    EXPECT_EQ(std::string(now), typed) << "no control character typed";
    XtFree(now);
    // Null when nothing is selected; the comparison then sees an empty string and fails cleanly,
    // and XtFree accepts null.
    char *selected = XmTextFieldGetSelection(text);
    EXPECT_EQ(std::string(selected ? selected : ""), typed) << "the whole text selected";
    XtFree(selected);
}

}  // namespace
