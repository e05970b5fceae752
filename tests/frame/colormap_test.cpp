// Pen colours on the 8-bit PseudoColor server, whose default colormap can
// be filled: a colour that can't be had ends the creation, and the cells
// the module took are given back, after a failed creation and at destroy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

#include "frame_support.h"

namespace {

Display *toolkit8()
{
    static Display *dpy = xenv::open_display("HPGL_TEST_DISPLAY8");
    return dpy;
}

// A second client on the same server that takes every free cell of the
// default colormap and gives some of them back on request.
class Depth8 : public ::testing::Test {
protected:
    void SetUp() override
    {
        dpy_ = toolkit8();
        filler_ = XOpenDisplay(std::getenv("HPGL_TEST_DISPLAY8"));
        ASSERT_NE(filler_, nullptr);
        const int scr = DefaultScreen(filler_);
        ASSERT_EQ(DefaultVisual(filler_, scr)->c_class, PseudoColor);
        ASSERT_EQ(DefaultVisual(filler_, scr)->map_entries, 256);
        cmap_ = DefaultColormap(filler_, scr);
    }
    void TearDown() override
    {
        recording::set_forward_to_x(false);
        if (!held_.empty())
            XFreeColors(filler_, cmap_, held_.data(), static_cast<int>(held_.size()), 0);
        XCloseDisplay(filler_);
    }

    void fill()
    {
        unsigned long pixel;
        while (XAllocColorCells(filler_, cmap_, False, nullptr, 0, &pixel, 1))
            held_.push_back(pixel);
    }
    // Gives n of the held cells back; returns their pixels.
    std::set<unsigned long> release(int n)
    {
        std::vector<unsigned long> out(held_.end() - n, held_.end());
        held_.resize(held_.size() - n);
        XFreeColors(filler_, cmap_, out.data(), n, 0);
        XSync(filler_, False);
        return {out.begin(), out.end()};
    }
    // Takes as many free cells as there are, up to `most`, once the
    // module's connection has sent everything it has queued.
    std::set<unsigned long> take(int most)
    {
        XSync(dpy_, False);
        std::set<unsigned long> got;
        unsigned long pixel;
        while (static_cast<int>(got.size()) < most && XAllocColorCells(filler_, cmap_, False, nullptr, 0, &pixel, 1)) {
            held_.push_back(pixel);
            got.insert(pixel);
        }
        return got;
    }
    // A test that leaves a destroyed plot's pen as the foreground of the
    // shared GC ends with a plot that draws in black: the module then keeps
    // black, which is never a free cell, instead of that pen's cell, and
    // the next test finds the colormap as this one did.
    void end_in_black()
    {
        if (!held_.empty())
            XFreeColors(filler_, cmap_, held_.data(), static_cast<int>(held_.size()), 0);
        held_.clear();
        XSync(filler_, False);
        EmbeddedPlot p(deferred, xenv::write_file("SP0;") + ";", 1000, 650, dpy_);
        ASSERT_EQ(p.create(), "");
        recording::set_forward_to_x(true);
        p.show();
        p.render();
        p.destroy();
        XSync(dpy_, False);
    }
    int x_errors()
    {
        XSync(dpy_, False);
        XSync(filler_, False);
        return xenv::take_x_errors();
    }

    Display *dpy_ = nullptr;
    Display *filler_ = nullptr;
    Colormap cmap_ = 0;
    std::vector<unsigned long> held_;
};

const std::string kPlot = "SP1;PA0,0;PD33000,21450;";

// The allocation for pen 4 fails: pen 0 shares black, pens 1 to 3 take the
// three free cells, and orange finds none.
TEST_F(Depth8, RunningOutEndsCreationAndGivesTheCellsBack)
{
    EmbeddedPlot p(deferred,
                   xenv::write_file(kPlot) + ";" + xenv::write_file("1 gold 2 firebrick 3 maroon 4 orange 5 pink"),
                   1000, 650, dpy_);
    const int scr = DefaultScreen(dpy_);
    GC gc = DefaultGC(dpy_, scr);
    XSetForeground(dpy_, gc, 5);
    XSetBackground(dpy_, gc, 6);
    fill();
    const std::set<unsigned long> freed = release(3);

    EXPECT_EQ(p.create(), "Ran out of colormap entries!");
    EXPECT_EQ(p.record(), nullptr);
    EXPECT_EQ(p.canvas(), nullptr);
    WidgetList kids = nullptr;
    Cardinal n = 0;
    XtVaGetValues(p.window.form, XmNchildren, &kids, XmNnumChildren, &n, nullptr);
    EXPECT_EQ(n, 0u);
    XGCValues v;
    ASSERT_TRUE(XGetGCValues(dpy_, gc, GCForeground | GCBackground, &v));
    EXPECT_EQ(v.foreground, 5u);
    EXPECT_EQ(v.background, 6u);

    // Pens 1 to 3 held exactly the three free cells, and gave them back.
    EXPECT_EQ(take(4), freed);
    EXPECT_EQ(x_errors(), 0);

    // Every later message finds no record.
    recording::reset();
    p.reply[0] = 7, p.reply[1] = 8, p.reply[2] = 9;
    const std::string err = xenv::capture_stderr([&] {
        p.send(MSG_QUERY_SIZE);
        p.send(MSG_RENDER);
        p.send(MSG_QUERY_AUX);
        p.destroy();
    });
    EXPECT_EQ(err, "");
    EXPECT_EQ(std::vector<int>(p.reply, p.reply + 3), (std::vector<int>{7, 8, 0}));
    EXPECT_TRUE(recording::calls().empty());
    ASSERT_TRUE(XGetGCValues(dpy_, gc, GCForeground | GCBackground, &v));
    EXPECT_EQ(v.foreground, 5u);
}

// Pen 1 is the first colour not in the map: nothing at all is left taken.
TEST_F(Depth8, RunningOutAtOnceLeavesNothingTaken)
{
    EmbeddedPlot p(deferred, xenv::write_file(kPlot) + ";" + xenv::write_file("1 turquoise"), 1000, 650, dpy_);
    fill();
    EXPECT_EQ(p.create(), "Ran out of colormap entries!");
    EXPECT_EQ(p.record(), nullptr);
    EXPECT_TRUE(take(1).empty());
    EXPECT_EQ(x_errors(), 0);
}

// With enough free cells creation completes; the pens hold the cells, and
// destroy gives them back.
TEST_F(Depth8, DestroyGivesThePenCellsBack)
{
    EmbeddedPlot p(deferred,
                   xenv::write_file(kPlot) + ";" +
                       xenv::write_file("1 gold 2 firebrick 3 maroon 4 orange 5 pink 6 turquoise 7 violet"),
                   1000, 650, dpy_);
    fill();
    const std::set<unsigned long> freed = release(7);
    ASSERT_EQ(p.create(), "");
    PlotInstance *pi = p.record();
    ASSERT_NE(pi, nullptr);
    EXPECT_EQ(pi->is_color, 1);
    std::set<unsigned long> pen_pixels;
    for (int pen = 1; pen <= 7; ++pen)
        pen_pixels.insert(pi->pens[pen].pixel);
    EXPECT_EQ(pen_pixels, freed);
    EXPECT_EQ(pi->pens[0].pixel, BlackPixel(dpy_, DefaultScreen(dpy_)));
    EXPECT_EQ(pi->pens[9].pixel, WhitePixel(dpy_, DefaultScreen(dpy_)));
    EXPECT_TRUE(take(1).empty());

    // The pass sets the GC's foreground on the server too.
    recording::set_forward_to_x(true);
    p.show();
    p.render();
    const auto fg = recording::calls_of(PdCall::SetForeground);
    ASSERT_EQ(fg.size(), 1u);
    EXPECT_EQ(fg[0].value, pi->pens[1].pixel);
    EXPECT_EQ(fg[0].dpy, dpy_);

    // Destroy gives back every cell but the one the shared GC draws in.
    const unsigned long in_gc = pi->pens[1].pixel;
    p.destroy();
    EXPECT_EQ(p.record(), nullptr);
    std::set<unsigned long> given_back = freed;
    given_back.erase(in_gc);
    EXPECT_EQ(take(8), given_back);
    EXPECT_EQ(x_errors(), 0);
    end_in_black();
}

// A destroyed plot's last pen stays the colour the shared GC draws in:
// another client filling the free cells, and colouring them its own way,
// does not get that cell, so a later plot that selects no pen draws in
// the colour of the last SP.
TEST_F(Depth8, DestroyKeepsTheCellTheSharedGcDrawsIn)
{
    EmbeddedPlot b(deferred, xenv::write_file("PA0,0;PD33000,21450;") + ";", 1000, 650, dpy_);
    EmbeddedPlot a(deferred, xenv::write_file("SP1;") + ";" + xenv::write_file("1 turquoise"), 1000, 650, dpy_);
    ASSERT_EQ(b.create(), "");
    ASSERT_EQ(a.create(), "");
    ASSERT_NE(a.record(), nullptr);
    const XColor turquoise = a.record()->pens[1];
    // The passes draw on the server, and set the shared GC there.
    recording::set_forward_to_x(true);
    b.show();
    a.show();
    a.render();
    a.destroy();

    XSync(dpy_, False);
    fill();
    ASSERT_FALSE(held_.empty());
    for (const unsigned long pixel : held_) {
        XColor other{};
        other.pixel = pixel;
        other.red = 4096, other.green = 8192, other.blue = 12288;
        other.flags = DoRed | DoGreen | DoBlue;
        XStoreColor(filler_, cmap_, &other);
    }
    XSync(filler_, False);
    EXPECT_EQ(std::count(held_.begin(), held_.end(), turquoise.pixel), 0);

    b.render();
    EXPECT_TRUE(recording::calls_of(PdCall::SetForeground).empty());
    const auto lines = recording::calls_of(PdCall::DrawLine);
    ASSERT_EQ(lines.size(), 1u);
    const GC gc = DefaultGC(dpy_, DefaultScreen(dpy_));
    EXPECT_EQ(lines[0].gc, gc);
    XGCValues v;
    ASSERT_TRUE(XGetGCValues(dpy_, gc, GCForeground, &v));
    EXPECT_EQ(v.foreground, turquoise.pixel);
    XColor shown{};
    shown.pixel = v.foreground;
    XQueryColor(dpy_, cmap_, &shown);
    EXPECT_EQ(shown.red, turquoise.red);
    EXPECT_EQ(shown.green, turquoise.green);
    EXPECT_EQ(shown.blue, turquoise.blue);
    EXPECT_EQ(x_errors(), 0);
    end_in_black();
}

// However many plots are destroyed, the module keeps one cell for the
// shared GC in all: that of the last plot, none of those before it, and not
// one allocation of it for each plot that left it there.
TEST_F(Depth8, DestroyKeepsOneCellInAll)
{
    const std::string turquoise_pens = xenv::write_file("1 turquoise");
    unsigned long turquoise = 0;
    recording::set_forward_to_x(true);
    for (int i = 0; i < 3; ++i) {
        EmbeddedPlot a(deferred, xenv::write_file("SP1;") + ";" + turquoise_pens, 1000, 650, dpy_);
        ASSERT_EQ(a.create(), "");
        turquoise = a.record()->pens[1].pixel;
        a.show();
        a.render();
        a.destroy();
    }
    EmbeddedPlot b(deferred, xenv::write_file("SP1;") + ";" + xenv::write_file("1 firebrick"), 1000, 650, dpy_);
    ASSERT_EQ(b.create(), "");
    const unsigned long firebrick = b.record()->pens[1].pixel;
    ASSERT_NE(firebrick, turquoise);
    b.show();
    b.render();
    b.destroy();
    XSync(dpy_, False);
    fill();
    EXPECT_EQ(std::count(held_.begin(), held_.end(), turquoise), 1) << "turquoise's cell is free again";
    EXPECT_EQ(std::count(held_.begin(), held_.end(), firebrick), 0) << "firebrick's cell is kept";
    EXPECT_EQ(x_errors(), 0);
    end_in_black();
}

}  // namespace
