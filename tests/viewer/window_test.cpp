// The viewer's window driven through the toolkit on the test server: its
// menu items and their accelerators, Open, Reload and Zoom, scrolling with
// the wheel and the keys, and the window title.

#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <Xm/FileSB.h>
#include <Xm/MessageB.h>
#include <Xm/TextF.h>
#include <Xm/Xm.h>

#include <cstdio>
#include <filesystem>

#include "embedded.h"
#include "running_viewer.h"
#include "viewer/hpglview/hpglview_prepare.h"
#include "viewer/hpglview/hpglview_window.h"
#include "xenv.h"

namespace {

// These are the pens' colours in a plot read as it stands. Under --prepare the pens take the
// palette's colours, so the tests with that option count kRed for pen 2 and kGreen for pen 3.
constexpr unsigned long kRed = 0xff0000, kGreen = 0x00ff00, kBlue = 0x0000ff;  // pens 1 to 3, 24-bit server

// A green diagonal.
const char kDiagonal[] = "IN;\nSP2;\nPU0,0;\nPD33000,21450;\n";

// The string XtVaGetValues hands back still belongs to the shell, so it is copied into the result
// and not freed here. A shell without a title gives an empty string.
std::string title_of(const RunningViewer &r)
{
    char *title = nullptr;
    XtVaGetValues(r.v.shell, XmNtitle, &title, nullptr);
    return title ? title : "";
}

// Chooses the file in a file selection dialog and presses its OK button.
void choose(RunningViewer &r, Widget dialog, const std::string &path)
{
    // The path has to be in the text field before the click, because the OK button takes the name
    // from there. Motif's prototype wants a plain char *, though it only copies the text, hence
    // the cast.
    XmTextFieldSetString(XmFileSelectionBoxGetChild(dialog, XmDIALOG_TEXT), const_cast<char *>(path.c_str()));
    r.click(XmFileSelectionBoxGetChild(dialog, XmDIALOG_OK_BUTTON));
}

TEST(Zoom, EachStepRecreatesThePlotsAsAFreshWindowOfThatSizeShowsThem)
{
    const std::string plot = xenv::write_file("zoom.hpgl", kCross);
    // The same file is given twice, so the loop below can check that a step recreates the second
    // plot of the stack as well as the first.
    RunningViewer r({"--size", "320x208", plot, plot});
    r.show();
    struct Step {
        const char *item;
        int width, height;
    };
    // Each step is a factor of 1.25, and the size is rounded to whole pixels: 320x208 becomes
    // 400x260, then 500x325, and two steps out lead back to 320x208. One step further gives 256 by
    // 166.4, shown as 166.
    for (const Step &s : {Step{"*view_menu.zoom_in", 400, 260}, Step{"*view_menu.zoom_in", 500, 325},
                          Step{"*view_menu.zoom_out", 400, 260}, Step{"*view_menu.zoom_out", 320, 208},
                          Step{"*view_menu.zoom_out", 256, 166}}) {
        r.activate(s.item);
        // A step replaces the plot windows and the drawing arrives later, so the sizes and pixels
        // are read only after this wait. ASSERT ends the test here, as a capture of a half-drawn
        // plot would say nothing.
        ASSERT_TRUE(r.wait_drawn()) << s.item;
        for (std::size_t i = 0; i < 2; ++i) {
            const viewer::Plot &p = *r.v.plots[i];
            ASSERT_EQ(p.width, s.width) << s.item;
            ASSERT_EQ(p.height, s.height) << s.item;
            const Pixels shown = r.capture(i);
            ASSERT_EQ(shown.width, s.width);
            // Comparing with a window opened at this size from the start catches both a picture
            // that was merely scaled and anything left over from the previous size.
            EXPECT_TRUE(shown == fresh_window_pixels(plot, s.width, s.height)) << s.item << " " << s.width;
            // Two blank windows would be equal too, so this makes sure that something was drawn.
            // At 400 pixels wide more than 300 must be red, at 256 more than 192.
            EXPECT_GT(shown.count(kRed), s.width * 3 / 4) << "one red line across";
        }
    }
}

TEST(Zoom, APreparedPlotIsPreparedAgainForEachSizeAndStaysSolid)
{
    // A solid fill is written as rows of pixels for the size it is
    // prepared for (and lines half a pixel between them); shown at three
    // times that size without preparing it again, rows of the window
    // between them would be blank.
    const std::string plot = xenv::write_file("solid.hpgl", "IN;SP1;PU0,0;RA33000,21450;");
    RunningViewer r({"--prepare", "--size", "320x208", plot});
    r.show();
    // Five steps multiply the size by about 3.05, which is the "three times" above.
    for (int step = 0; step < 5; ++step) {
        r.activate("*view_menu.zoom_in");
        ASSERT_TRUE(r.wait_drawn());
    }
    const viewer::Plot &p = *r.v.plots[0];
    // 320 times 1.25 to the fifth is 976.56, rounded to 977. Rounding after each step would go
    // 400, 500, 625, 781, 976, so this number also checks that the zoom goes on from the exact
    // scale and not from the rounded width.
    ASSERT_EQ(p.width, 977);
    // The copy the module reads is the one prepared for 977 x 635 pixels
    // (16 units a pixel).
    const std::string copy = p.author.substr(0, p.author.find(';'));
    // The scale spans 977 * 16 = 15632 units across, from -8 to 15624, and 635 * 16 = 10160 units
    // up, from -8 to 10152. Starting half a pixel below zero puts the centre of the first pixel at
    // unit 0.
    EXPECT_NE(slurp(copy).find("SC-8,15624,-8,10152;"), std::string::npos) << copy;
    // The author data now names the prepared copy, and unprepared() must still lead from it back
    // to the file the user gave.
    EXPECT_EQ(viewer::unprepared(p.author), plot);
    // The middle of the fill is all in its ink (the pen's colour, not the
    // paper's white).
    const Pixels shown = r.capture(0);
    // The ink is sampled from the picture because preparing changes the pens' colours. The check
    // that it isn't white matters: in an empty window each pixel would match the sample, and the
    // count below would be 0.
    const unsigned long ink = shown.at(shown.width / 2, shown.height / 2);
    EXPECT_NE(ink, 0xffffffUL);
    // Only the middle half in each direction is counted, here x from 244 to 731 and y from 158 to
    // 475, which keeps the edges of the fill and the margin of the page out of it.
    int blank = 0;
    for (int y = shown.height / 4; y < shown.height * 3 / 4; ++y)
        for (int x = shown.width / 4; x < shown.width * 3 / 4; ++x)
            blank += shown.at(x, y) != ink;
    EXPECT_EQ(blank, 0) << "pixels inside the fill left blank";
}

TEST(Zoom, FitToWindowFillsTheViewWithOnePlot)
{
    const std::string plot = xenv::write_file("fit.hpgl", kCross);
    RunningViewer r({"--size", "200x130", "-geometry", "700x500", plot});
    r.show();
    r.activate("*view_menu.fit");
    ASSERT_TRUE(r.wait_drawn());
    // The clip window is the part of the scrolled window through which the plots are seen, so its
    // size is the room a fitted plot has. It is read after the fit, to compare the plot with the
    // view as it is then.
    Widget clip = nullptr;
    XtVaGetValues(r.v.scrolled, XmNclipWindow, &clip, nullptr);
    Dimension w = 0, h = 0;
    XtVaGetValues(clip, XmNwidth, &w, XmNheight, &h, nullptr);
    const viewer::Plot &p = *r.v.plots[0];
    EXPECT_LE(p.width, w);
    EXPECT_LE(p.height, h);
    // The plot keeps its proportions, so in general only one side can reach the edge of the view.
    // One pixel is allowed for rounding.
    EXPECT_TRUE(p.width >= w - 1 || p.height >= h - 1) << p.width << "x" << p.height << " in " << w << "x" << h;
    // 200 / 130 is about 1.538. Whole-pixel sizes can't hit the ratio exactly, hence the
    // tolerance.
    EXPECT_NEAR(static_cast<double>(p.width) / p.height, 200.0 / 130.0, 0.02);
    EXPECT_TRUE(r.capture(0) == fresh_window_pixels(plot, p.width, p.height));
}

TEST(Reload, ReadsEveryPlotAgainOntoACleanWindow)
{
    const std::string a = xenv::write_file("reload-a.hpgl", kCross);
    const std::string b = xenv::write_file("reload-b.hpgl", kDiagonal);
    RunningViewer r({"--size", "300x195", a, b});
    r.show();
    // Without red on the window before the reload, the check for no red after it would prove
    // nothing.
    ASSERT_GT(r.capture(0).count(kRed), 0);
    // The first plot is edited while it is shown.
    xenv::write_file("reload-a.hpgl", kDiagonal);
    r.activate("*file_menu.reload");
    ASSERT_TRUE(r.wait_drawn());
    const Pixels first = r.capture(0);
    // The diagonal uses pen 2 alone, so a single red or blue pixel must come from the cross that
    // was there before.
    EXPECT_EQ(first.count(kRed), 0) << "nothing of the old plot is left";
    EXPECT_EQ(first.count(kBlue), 0) << "nothing of the old plot is left";
    EXPECT_TRUE(first == fresh_window_pixels(a, 300, 195));
    // The second file wasn't edited, but its window has to come out complete as well.
    EXPECT_TRUE(r.capture(1) == fresh_window_pixels(b, 300, 195));
}

// With --prepare, what the module reads is the prepared copy; a control
// byte at the start stops the module, so only a prepared plot shows.
TEST(Reload, WithPrepareTheEditedPlotIsPreparedAgain)
{
    // Prepared, the diagonal's pen 2 is the palette's red, the cross's pens
    // 1 and 3 black and green.
    const std::string a = xenv::write_file("reload-prepare.hpgl", std::string("\x03") + kDiagonal);
    RunningViewer r({"--prepare", "--size", "300x195", a});
    r.show();
    // Red here shows that the prepared copy is on the window: read directly, the file would stop
    // at its control byte and draw nothing.
    ASSERT_GT(r.capture(0).count(kRed), 0);
    EXPECT_EQ(r.capture(0).count(kGreen), 0);
    xenv::write_file("reload-prepare.hpgl", std::string("\x03") + kCross);
    r.activate("*file_menu.reload");
    ASSERT_TRUE(r.wait_drawn());
    const Pixels after = r.capture(0);
    // The colours change places. Red left over would mean that the old prepared copy was shown
    // again, and no green that the edited file was read without being prepared.
    EXPECT_EQ(after.count(kRed), 0);
    EXPECT_GT(after.count(kGreen), 0);
}

TEST(Open, WithPrepareTheChosenPlotIsPrepared)
{
    const std::string a = xenv::write_file("open-prepare-a.hpgl", std::string("\x03") + kCross);
    const std::string b = xenv::write_file("open-prepare-b.hpgl", std::string("\x03") + kDiagonal);
    RunningViewer r({"--prepare", "--size", "300x195", a});
    r.show();
    r.activate("*file_menu.open");
    ASSERT_NE(r.v.open_dialog, nullptr);
    choose(r, r.v.open_dialog, b);
    ASSERT_EQ(r.v.plots.size(), 2u);
    // The title shows the names of the chosen files and not those of their prepared copies.
    EXPECT_EQ(title_of(r), "hpglview: open-prepare-a.hpgl, open-prepare-b.hpgl");
    ASSERT_TRUE(r.wait_drawn());
    EXPECT_GT(r.capture(1).count(kRed), 0) << "the diagonal's pen 2, prepared, is the palette's red";
}

TEST(Open, AddsThePlotBelowTheOthersAndNamesItInTheTitle)
{
    const std::string a = xenv::write_file("open-a.hpgl", kCross);
    const std::string b = xenv::write_file("open-b.hpgl", kDiagonal);
    RunningViewer r({"--size", "300x195", a});
    r.show();
    EXPECT_EQ(title_of(r), "hpglview: open-a.hpgl");
    r.activate("*file_menu.open");
    Widget dialog = r.v.open_dialog;
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(XtIsManaged(dialog));
    choose(r, dialog, b);
    EXPECT_FALSE(XtIsManaged(dialog)) << "the dialog closes";
    ASSERT_EQ(r.v.plots.size(), 2u);
    EXPECT_EQ(title_of(r), "hpglview: open-a.hpgl, open-b.hpgl");
    ASSERT_TRUE(r.wait_drawn());
    const Pixels added = r.capture(1);
    EXPECT_GT(added.count(kGreen), 0);
    EXPECT_TRUE(added == fresh_window_pixels(b, 300, 195));
    // Below the first, under its caption.
    Position y0 = 0, y1 = 0, caption_y = 0;
    Dimension caption_h = 0;
    XtVaGetValues(r.v.plots[0]->form, XmNy, &y0, nullptr);
    XtVaGetValues(r.v.plots[1]->form, XmNy, &y1, nullptr);
    XtVaGetValues(r.v.plots[1]->caption, XmNy, &caption_y, XmNheight, &caption_h, nullptr);
    // From top to bottom come the first plot, 195 pixels high, then kGap, the caption, kCaptionGap
    // and the second plot. The two gaps are taken from the viewer's header, so the test follows a
    // change of their values.
    EXPECT_EQ(caption_y, y0 + 195 + viewer::kGap);
    EXPECT_EQ(y1, caption_y + caption_h + viewer::kCaptionGap);
}

TEST(Open, AFileThatCantBeOpenedIsSaidAndTheDialogStays)
{
    const std::string a = xenv::write_file("open-c.hpgl", kCross);
    const std::string missing = xenv::temp_dir() + "/not-there.hpgl";
    RunningViewer r({"--size", "300x195", a});
    r.show();
    r.activate("*file_menu.open");
    Widget dialog = r.v.open_dialog;
    ASSERT_NE(dialog, nullptr);
    // The message is written while the OK button's callback runs, so the capture has to enclose
    // the click itself.
    const std::string err = xenv::capture_stderr([&] { choose(r, dialog, missing); });
    EXPECT_EQ(err, "hpglview: cannot open plot " + missing + ": No such file or directory\n");
    EXPECT_TRUE(XtIsManaged(dialog)) << "the dialog stays for another name";
    Widget box = find_managed(dialog, "open_error");
    ASSERT_NE(box, nullptr);
    // The box says the same as stderr, but without the program's name in front and the newline at
    // the end.
    EXPECT_EQ(message_of(box), "cannot open plot " + missing + ": No such file or directory");
    // A failed Open must leave no half-added plot behind, neither in the list nor in the title.
    EXPECT_EQ(r.v.plots.size(), 1u);
    EXPECT_EQ(title_of(r), "hpglview: open-c.hpgl");
}

// An author data ends the plot's name at a blank or ';' and keeps 255
// characters of it; a chosen file is shown whatever its name.
TEST(Open, AFileOfAnyNameIsShownAndNamedInTheTitle)
{
    const std::string a = xenv::write_file("open-d.hpgl", kCross);
    const std::string diagonal = xenv::write_file("open-diagonal.hpgl", kDiagonal);
    std::string deep = xenv::temp_dir();
    // Whole folders are appended, 24 characters at a time, until the path alone is at least 300
    // long. That is past the 255 characters of author data, while each folder name stays short
    // enough for the file system.
    while (deep.size() < 300)
        deep += "/a folder of a long name";
    std::filesystem::create_directories(deep);
    const std::string blank = xenv::write_file("open d.hpgl", kDiagonal);
    const std::string semicolon = xenv::write_file("open;e.hpgl", kDiagonal);
    const std::string bang = xenv::temp_dir() + "/!open-f.hpgl";
    // The file is written under a plain name and then moved to the one under test. The ASSERT
    // makes sure it is really there, so that a failure to show it is the viewer's.
    ASSERT_EQ(std::rename(xenv::write_file("open-f.hpgl", kDiagonal).c_str(), bang.c_str()), 0);
    const std::string long_path = deep + "/open-g.hpgl";
    ASSERT_EQ(std::rename(xenv::write_file("open-g.hpgl", kDiagonal).c_str(), long_path.c_str()), 0);
    // A shorter name that the cut names would hit, with another plot in it.
    xenv::write_file("open", kCross);
    // All four files hold the diagonal, so one reference picture from a plainly named file serves
    // for each. Cut at the blank or the semicolon, the first two names would both become "open"
    // and show the cross instead.
    for (const std::string &chosen : {blank, semicolon, bang, long_path}) {
        RunningViewer r({"--size", "300x195", a});
        r.show();
        r.activate("*file_menu.open");
        choose(r, r.v.open_dialog, chosen);
        ASSERT_EQ(r.v.plots.size(), 2u) << chosen;
        // The title has the last part of the path only: for the deep folder that is "open-g.hpgl".
        EXPECT_EQ(title_of(r), "hpglview: open-d.hpgl, " + chosen.substr(chosen.rfind('/') + 1));
        ASSERT_TRUE(r.wait_drawn());
        EXPECT_TRUE(r.capture(1) == fresh_window_pixels(diagonal, 300, 195)) << chosen;
    }
    // The blank in this name checks that the message, too, gives the whole path and not just the
    // part before the blank.
    const std::string missing = xenv::temp_dir() + "/not there.hpgl";
    RunningViewer r({"--size", "300x195", a});
    r.show();
    r.activate("*file_menu.open");
    const std::string err = xenv::capture_stderr([&] { choose(r, r.v.open_dialog, missing); });
    EXPECT_EQ(err, "hpglview: cannot open plot " + missing + ": No such file or directory\n");
    EXPECT_EQ(r.v.plots.size(), 1u);
}

TEST(Open, ScrollsToThePlotItAdded)
{
    const std::string a = xenv::write_file("open-scroll-a.hpgl", kCross);
    const std::string b = xenv::write_file("open-scroll-b.hpgl", kDiagonal);
    // Three plots of 300 pixels stand above the added one in a window only 320 high, so the new
    // plot starts far outside the view.
    RunningViewer r({"--size", "300x300", "-geometry", "360x320", a, a, a});
    r.show();
    ASSERT_EQ(r.scroll_position(), 0);
    r.activate("*file_menu.open");
    choose(r, r.v.open_dialog, b);
    ASSERT_EQ(r.v.plots.size(), 4u);
    ASSERT_TRUE(r.wait_drawn());
    // The added plot's top shows in the view.
    Widget clip = nullptr;
    XtVaGetValues(r.v.scrolled, XmNclipWindow, &clip, nullptr);
    Dimension view_h = 0;
    XtVaGetValues(clip, XmNheight, &view_h, nullptr);
    int x = 0, y = 0;
    Window child = 0;
    // This gives the top left corner of the added canvas in the clip window's coordinates. A
    // negative y would mean that its top is scrolled out of the view.
    XTranslateCoordinates(r.v.dpy, XtWindow(r.v.plots[3]->canvas), XtWindow(clip), 0, 0, &x, &y, &child);
    EXPECT_GE(y, 0);
    EXPECT_LT(y, view_h / 2) << "at the top of the view";
    // The plots above take at least 900 pixels and the view is lower than 320, so bringing the
    // fourth plot to the top needs a position well over 600.
    EXPECT_GT(r.scroll_position(), 600);
}

// The captions: the stack's children named "caption" that show, and what
// they say.
std::vector<std::string> captions_shown(const RunningViewer &r)
{
    std::vector<std::string> names;
    WidgetList children = nullptr;
    Cardinal n = 0;
    // The list of children is the stack's own array, to be read and not freed. It also holds the
    // plots' forms, which is why the loop goes by the widget's name.
    XtVaGetValues(r.v.stack, XmNchildren, &children, XmNnumChildren, &n, nullptr);
    for (Cardinal i = 0; i < n; ++i) {
        if (std::string(XtName(children[i])) != "caption" || !XtIsManaged(children[i]))
            continue;
        // Unlike the list of children, a label's string comes back as a copy, and so does the text
        // made from it. Both are freed at the end of each round.
        XmString s = nullptr;
        XtVaGetValues(children[i], XmNlabelString, &s, nullptr);
        char *text =
            static_cast<char *>(XmStringUnparse(s, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
        // Each right above its plot, and in the plots' order.
        Position caption_y = 0, form_y = 0;
        Dimension caption_h = 0;
        XtVaGetValues(children[i], XmNy, &caption_y, XmNheight, &caption_h, nullptr);
        // The number of captions found so far serves as the index of the plot this one belongs to,
        // which relies on one shown caption for each plot, in the same order.
        XtVaGetValues(r.v.plots[names.size()]->form, XmNy, &form_y, nullptr);
        EXPECT_GT(form_y, caption_y);
        EXPECT_LE(form_y, caption_y + caption_h + 4);
        names.push_back(text ? text : "");
        XtFree(text);
        XmStringFree(s);
    }
    return names;
}

TEST(Captions, EachPlotOfAStackHasItsName)
{
    const std::string a = xenv::write_file("caption-a.hpgl", kCross);
    const std::string b = xenv::write_file("caption-b.hpgl", kDiagonal);
    {
        // The block ends this viewer before the next one starts.
        RunningViewer r({"--size", "200x130", a});
        r.show();
        EXPECT_TRUE(captions_shown(r).empty()) << "a plot alone has the title";
        r.activate("*file_menu.open");
        choose(r, r.v.open_dialog, b);
        // The first plot had no caption while it was alone, so adding a second one must bring up
        // both.
        EXPECT_EQ(captions_shown(r), (std::vector<std::string>{"caption-a.hpgl", "caption-b.hpgl"}));
    }
    RunningViewer r({"--size", "200x130", a, b, a});
    r.show();
    EXPECT_EQ(captions_shown(r), (std::vector<std::string>{"caption-a.hpgl", "caption-b.hpgl", "caption-a.hpgl"}));
    // Off, the plots close up.
    r.activate("*view_menu.captions");
    EXPECT_TRUE(captions_shown(r).empty());
    Position y0 = 0, y1 = 0;
    XtVaGetValues(r.v.plots[0]->form, XmNy, &y0, nullptr);
    XtVaGetValues(r.v.plots[1]->form, XmNy, &y1, nullptr);
    // With the captions off, just kGap is left between the plots: neither the caption's height nor
    // kCaptionGap may remain as an empty strip.
    EXPECT_EQ(y1, y0 + 130 + viewer::kGap);
    // And on again, also after a zoom step has created the windows again.
    r.activate("*view_menu.captions");
    r.activate("*view_menu.zoom_in");
    // Captions are read from the widgets and not from pixels, so there is no wait for the drawing
    // here.
    EXPECT_EQ(captions_shown(r), (std::vector<std::string>{"caption-a.hpgl", "caption-b.hpgl", "caption-a.hpgl"}));
}

// q, + and - without Ctrl, as in other X viewers; not while a text field
// has the keyboard focus.
TEST(Keys, QQuitsAndPlusAndMinusZoom)
{
    const std::string plot = xenv::write_file("plain-keys.hpgl", kCross);
    RunningViewer r({"--size", "320x208", plot});
    r.show();
    // Plus is typed with Shift on many keyboards, so the key must work with that modifier set.
    r.press(XK_plus, ShiftMask);
    EXPECT_TRUE(r.wait([&] { return r.v.plots[0]->width == 400; })) << "+ zooms in";
    r.press(XK_minus);
    EXPECT_TRUE(r.wait([&] { return r.v.plots[0]->width == 320; })) << "- zooms out";
    // This leaves the plot 400 wide, the width that must be unchanged after the typing in the
    // dialog.
    r.press(XK_KP_Add);
    EXPECT_TRUE(r.wait([&] { return r.v.plots[0]->width == 400; })) << "the keypad's + zooms in";

    // In the Open dialog's text field the keys are text.
    r.activate("*file_menu.open");
    Widget dialog = r.v.open_dialog;
    ASSERT_NE(dialog, nullptr);
    Widget field = XmFileSelectionBoxGetChild(dialog, XmDIALOG_TEXT);
    // The dialog fills its field with a path of its own, so it is emptied first and the text can
    // then be compared with exactly "q-".
    XmTextFieldSetString(field, const_cast<char *>(""));
    // The keys go to the dialog's shell, the parent of the selection box, and not to the main
    // window.
    for (KeySym k : {XK_q, XK_minus})
        r.press(k, 0, XtParent(dialog));
    // The field returns a newly allocated string each time it is asked, so it is freed on each try
    // of the wait.
    EXPECT_TRUE(r.wait([&] {
        char *text = XmTextFieldGetString(field);
        const bool typed = text && std::string(text) == "q-";
        XtFree(text);
        return typed;
    })) << "the keys go into the field";
    // The wait above has shown that both keys arrived. Only then do these checks mean that the
    // keys neither quit nor zoomed.
    EXPECT_FALSE(r.v.quit);
    EXPECT_EQ(r.v.plots[0]->width, 400);
    XtUnmanageChild(dialog);

    r.press(XK_q);
    EXPECT_TRUE(r.wait([&] { return r.v.quit; })) << "q quits";
}

// --file shows a file whatever its name, as Open does; the positional
// arguments stay author data.
TEST(FileOption, ShowsAFileOfAnyName)
{
    const std::string diagonal = xenv::write_file("file-diagonal.hpgl", kDiagonal);
    const std::string blank = xenv::write_file("file d;x.hpgl", kDiagonal);
    const std::string bang = xenv::temp_dir() + "/!file-e.hpgl";
    ASSERT_EQ(std::rename(xenv::write_file("file-e.hpgl", kDiagonal).c_str(), bang.c_str()), 0);
    // What the cut names would show instead.
    xenv::write_file("file", kCross);
    const std::string author = xenv::write_file("file-cross.hpgl", kCross);
    // Both spellings of the option are used, with a file given as author data between them. There
    // the ';' ends the name, while in "file d;x.hpgl" it is part of it. The plots must keep the
    // order of the command line.
    RunningViewer r({"--size", "300x195", "--file", blank, author + ";", "--file=" + bang});
    r.show();
    ASSERT_EQ(r.v.plots.size(), 3u);
    EXPECT_EQ(title_of(r), "hpglview: file d;x.hpgl, file-cross.hpgl, !file-e.hpgl");
    EXPECT_TRUE(r.capture(0) == fresh_window_pixels(diagonal, 300, 195));
    EXPECT_TRUE(r.capture(1) == fresh_window_pixels(author, 300, 195));
    EXPECT_TRUE(r.capture(2) == fresh_window_pixels(diagonal, 300, 195));
}

// Started without a plot (as from a desktop menu), the window opens with
// File > Open, and the chosen plot shows.
TEST(FileOption, WithoutAPlotTheWindowOpensWithOpen)
{
    const std::string b = xenv::write_file("no-plot-b.hpgl", kDiagonal);
    RunningViewer r({"--file="});
    EXPECT_TRUE(r.v.plots.empty());
    XtRealizeWidget(r.v.shell);
    // The dialog comes up by itself once the window is there, so the test waits for it and chooses
    // no menu item.
    ASSERT_TRUE(r.wait([&] { return r.v.open_dialog && XtIsManaged(r.v.open_dialog); }));
    EXPECT_EQ(title_of(r), "hpglview");
    choose(r, r.v.open_dialog, b);
    ASSERT_EQ(r.v.plots.size(), 1u);
    EXPECT_EQ(title_of(r), "hpglview: no-plot-b.hpgl");
    ASSERT_TRUE(r.wait_drawn());
    EXPECT_GT(r.capture(0).count(kGreen), 0);
}

TEST(Title, TheUsersTitleStaysWhenPlotsAreAdded)
{
    const std::string a = xenv::write_file("title-a.hpgl", kCross);
    RunningViewer r({"--size", "200x130", "-title", "My Plot", a});
    r.show();
    EXPECT_EQ(title_of(r), "My Plot");
    r.activate("*file_menu.open");
    // The same file is chosen again: it counts as a second plot and isn't taken for one already
    // shown.
    choose(r, r.v.open_dialog, a);
    EXPECT_EQ(r.v.plots.size(), 2u);
    EXPECT_EQ(title_of(r), "My Plot");
}

// The menu items' accelerators, pressed as keys.
TEST(Accelerators, OpenReloadZoomFitPrintQuit)
{
    const std::string plot = xenv::write_file("keys-a.hpgl", kCross);
    RunningViewer r({"--size", "320x208", plot});
    r.show();

    r.press(XK_plus, ControlMask | ShiftMask);
    EXPECT_TRUE(r.wait([&] { return r.v.plots[0]->width == 400; })) << "Ctrl++ zooms in";
    r.press(XK_minus, ControlMask);
    EXPECT_TRUE(r.wait([&] { return r.v.plots[0]->width == 320; })) << "Ctrl+- zooms out";
    r.press(XK_0, ControlMask);
    // The test only asks that the width changes; that the plot really fills the view is checked in
    // FitToWindowFillsTheViewWithOnePlot.
    EXPECT_TRUE(r.wait([&] { return r.v.plots[0]->width != 320; })) << "Ctrl+0 fits";

    xenv::write_file("keys-a.hpgl", kDiagonal);
    r.press(XK_r, ControlMask);
    // A reload replaces the canvas, so the condition first asks for a canvas that has been
    // exposed, and captures it only then. No red is asked for as well as green, because the cross
    // must be gone.
    EXPECT_TRUE(r.wait([&] {
        return r.v.plots[0]->canvas && r.v.plots[0]->exposes > 0 && r.capture(0).count(kGreen) > 0 &&
               r.capture(0).count(kRed) == 0;
    })) << "Ctrl+R reloads";

    r.press(XK_o, ControlMask);
    EXPECT_TRUE(r.wait([&] { return r.v.open_dialog && XtIsManaged(r.v.open_dialog); })) << "Ctrl+O opens";
    // Each dialog is closed again before the next accelerator is pressed in the main window.
    if (r.v.open_dialog)
        XtUnmanageChild(r.v.open_dialog);
    r.press(XK_p, ControlMask);
    EXPECT_TRUE(r.wait([&] { return find_managed(r.v.shell, "print_dialog") != nullptr; })) << "Ctrl+P prints";
    if (Widget d = find_managed(r.v.shell, "print_dialog"))
        XtUnmanageChild(d);
    r.press(XK_q, ControlMask);
    EXPECT_TRUE(r.wait([&] { return r.v.quit; })) << "Ctrl+Q quits";
}

TEST(Scrolling, TheWheelAndTheKeysScrollTheView)
{
    const std::string plot = xenv::write_file("tall.hpgl", kCross);
    RunningViewer r({"--size", "300x600", plot, plot, plot});
    r.show();
    ASSERT_EQ(r.scroll_position(), 0);

    // The wheel over the second plot's canvas.
    Widget canvas = r.v.plots[1]->canvas;
    // The event starts out zeroed, so it carries no modifier keys and points at the canvas's top
    // left corner.
    XEvent e{};
    e.xbutton.type = ButtonPress;
    e.xbutton.display = r.v.dpy;
    e.xbutton.window = XtWindow(canvas);
    // X reports the wheel as buttons: 5 is a turn down and 4 a turn up.
    e.xbutton.button = Button5;
    e.xbutton.same_screen = True;
    // Propagation is on, so if no client selects button presses on the canvas, the server passes
    // the event to the nearest ancestor where one does.
    XSendEvent(r.v.dpy, XtWindow(canvas), True, ButtonPressMask, &e);
    EXPECT_TRUE(r.wait([&] { return r.scroll_position() > 0; })) << "the wheel scrolls down";
    const int after_wheel = r.scroll_position();
    e.xbutton.button = Button4;
    XSendEvent(r.v.dpy, XtWindow(canvas), True, ButtonPressMask, &e);
    EXPECT_TRUE(r.wait([&] { return r.scroll_position() < after_wheel; })) << "and up";

    r.press(XK_End);
    // A scroll bar's value is that of the slider's top edge, so the lowest position is the maximum
    // less the slider's size, not the maximum itself.
    EXPECT_TRUE(r.wait([&] {
        Widget bar = nullptr;
        XtVaGetValues(r.v.scrolled, XmNverticalScrollBar, &bar, nullptr);
        int max = 0, slider = 0;
        XtVaGetValues(bar, XmNmaximum, &max, XmNsliderSize, &slider, nullptr);
        return r.scroll_position() == max - slider;
    })) << "End goes to the bottom";
    r.press(XK_Home);
    EXPECT_TRUE(r.wait([&] { return r.scroll_position() == 0; })) << "Home goes to the top";
    r.press(XK_Page_Down);
    EXPECT_TRUE(r.wait([&] { return r.scroll_position() > 300; })) << "Page Down goes a page down";
    // Page Down started from 0, so this is the length of one page. Down then adds a line, and Page
    // Up takes the page off again, which leaves about one line: less than this value.
    const int page = r.scroll_position();
    r.press(XK_Down);
    EXPECT_TRUE(r.wait([&] { return r.scroll_position() > page; })) << "Down goes a line down";
    r.press(XK_Page_Up);
    EXPECT_TRUE(r.wait([&] { return r.scroll_position() < page; })) << "Page Up goes back";
}

}  // namespace
