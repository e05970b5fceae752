// The module with the real screen drawing library on the X server: what
// an expose puts in the window, what a missing label font does, and that
// any number of passes leaves the client heap and the server's fonts as
// they were.

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <Xm/Xm.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "embedded.h"
#include "resources.h"
#include "xenv.h"

namespace {

struct ImageDeleter {
    void operator()(XImage *image) const { XDestroyImage(image); }
};
using Image = std::unique_ptr<XImage, ImageDeleter>;

Image grab(Widget w)
{
    Display *dpy = XtDisplay(w);
    XWindowAttributes attrs;
    XGetWindowAttributes(dpy, XtWindow(w), &attrs);
    return Image(XGetImage(dpy, XtWindow(w), 0, 0, attrs.width, attrs.height, AllPlanes, ZPixmap));
}

constexpr unsigned long kRed = 0xff0000;    // pen 1 on the 24-bit TrueColor server
constexpr unsigned long kWhite = 0xffffff;  // the canvas background

// Fonts the server holds for the client of this connection.
int server_fonts(Display *dpy)
{
    return resources::server_count(dpy, "FONT");
}

// A horizontal line across the middle and a vertical one down the middle
// of a 400 x 260 canvas, in pen 1.
constexpr const char *kCross = "SP1;PA 0,10725;PD 33000,10725;PU;PA 16500,0;PD 16500,21450;";

TEST(Screen, ExposeDrawsThePlotInItsPenColour)
{
    EmbeddedPlot w(xenv::write_file(kCross), 400, 260);
    const std::string err = w.show();
    EXPECT_EQ(err, "");
    EXPECT_EQ(xenv::take_x_errors(), 0);

    Image image = grab(w.canvas());
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 400);
    ASSERT_EQ(image->height, 260);
    // Device y is 260 - 10725 * 260 / 21450 = 130; device x is 200.
    for (int x : {0, 1, 57, 199, 201, 333, 399})
        EXPECT_EQ(XGetPixel(image.get(), x, 130), kRed) << "x " << x;
    for (int y : {0, 1, 64, 129, 131, 200, 259})
        EXPECT_EQ(XGetPixel(image.get(), 200, y), kRed) << "y " << y;
    int red = 0;
    for (int y = 0; y < 260; ++y)
        for (int x = 0; x < 400; ++x) {
            const unsigned long p = XGetPixel(image.get(), x, y);
            if (x == 200 || y == 130) {
                red += p == kRed;
            } else {
                ASSERT_EQ(p, kWhite) << "at " << x << "," << y;
            }
        }
    EXPECT_EQ(red, 400 + 260 - 1);
}

TEST(Screen, PassDrawsOverWhatIsThere)
{
    EmbeddedPlot w(xenv::write_file(kCross), 400, 260);
    EXPECT_EQ(w.show(), "");
    Display *dpy = XtDisplay(w.canvas());
    GC black = XCreateGC(dpy, XtWindow(w.canvas()), 0, nullptr);
    XSetForeground(dpy, black, BlackPixel(dpy, DefaultScreen(dpy)));
    XFillRectangle(dpy, XtWindow(w.canvas()), black, 190, 120, 20, 20);
    XFreeGC(dpy, black);
    EXPECT_EQ(w.render(), "");
    Image image = grab(w.canvas());
    ASSERT_TRUE(image);
    EXPECT_EQ(XGetPixel(image.get(), 195, 125), 0u);
    EXPECT_EQ(XGetPixel(image.get(), 205, 135), 0u);
    EXPECT_EQ(XGetPixel(image.get(), 200, 130), kRed);
    EXPECT_EQ(XGetPixel(image.get(), 195, 130), kRed);
    EXPECT_EQ(XGetPixel(image.get(), 100, 100), kWhite);
}

int count_pixels(const Image &image, unsigned long pixel)
{
    int n = 0;
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x)
            n += XGetPixel(image.get(), x, y) == pixel;
    return n;
}

TEST(Screen, PlotWithoutPenDrawsInWhatTheSharedGcHolds)
{
    const std::string cross = "PA 0,10725;PD 33000,10725;PU;PA 16500,0;PD 16500,21450;";
    EmbeddedPlot pen(xenv::write_file("SP1;"), 400, 260);
    EmbeddedPlot plain(xenv::write_file(cross), 400, 260);
    // Creation left the shared GC white: the first pass draws white on white.
    EXPECT_EQ(plain.show(), "");
    EXPECT_EQ(count_pixels(grab(plain.canvas()), kWhite), 400 * 260);
    // Another plot's pen holds for the next pass of this one.
    EXPECT_EQ(pen.render(), "");
    EXPECT_EQ(plain.render(), "");
    XSync(XtDisplay(plain.canvas()), False);
    Image image = grab(plain.canvas());
    EXPECT_EQ(count_pixels(image, kRed), 400 + 260 - 1);
    EXPECT_EQ(XGetPixel(image.get(), 200, 130), kRed);
    EXPECT_EQ(XGetPixel(image.get(), 100, 100), kWhite);

    // A pen the plot selects after its drawing holds for its own next
    // pass; creating this window made the shared GC white again.
    EmbeddedPlot late(xenv::write_file(cross + "SP3;"), 400, 260);
    EXPECT_EQ(late.show(), "");
    EXPECT_EQ(count_pixels(grab(late.canvas()), kWhite), 400 * 260);
    EXPECT_EQ(late.render(), "");
    XSync(XtDisplay(late.canvas()), False);
    Image again = grab(late.canvas());
    EXPECT_EQ(count_pixels(again, 0x0000ff), 400 + 260 - 1);
    EXPECT_EQ(XGetPixel(again.get(), 100, 100), kWhite);
}

// A line type's dash list on the server: pixels drawn and skipped in
// turn from the start of the segment, the list over again every period.
struct DashCase {
    int type;
    std::vector<int> dashes;  // drawn, skipped, drawn, ...
    int drawn;                // pixels drawn of x 0 to 399
};

void PrintTo(const DashCase &c, std::ostream *os)
{
    *os << "LT" << c.type;
}

class DashedLineType : public ::testing::TestWithParam<DashCase> {};

bool dash_drawn(const std::vector<int> &dashes, int x)
{
    int period = 0;
    for (int d : dashes)
        period += d;
    int at = x % period;
    for (std::size_t i = 0; i < dashes.size(); ++i) {
        if (at < dashes[i])
            return i % 2 == 0;
        at -= dashes[i];
    }
    return false;
}

TEST_P(DashedLineType, DrawsItsDashList)
{
    // A segment across the middle of the canvas; the plot ends by going
    // back to solid lines in the shared GC.
    const DashCase &c = GetParam();
    EmbeddedPlot w(xenv::write_file("SP1;LT" + std::to_string(c.type) + ";PA 0,10725;PD 33000,10725;LT;"), 400, 260);
    EXPECT_EQ(w.show(), "");
    Image image = grab(w.canvas());
    ASSERT_TRUE(image);
    for (int x = 0; x < 400; ++x)
        EXPECT_EQ(XGetPixel(image.get(), x, 130), dash_drawn(c.dashes, x) ? kRed : kWhite) << "x " << x;
    EXPECT_EQ(count_pixels(image, kRed), c.drawn);
}

INSTANTIATE_TEST_SUITE_P(Types, DashedLineType,
                         ::testing::Values(DashCase{2, {8, 8}, 200}, DashCase{4, {13, 1, 1, 1}, 350},
                                           DashCase{5, {12, 1, 2, 1}, 350}, DashCase{6, {9, 1, 2, 1, 2, 1}, 325}),
                         [](const auto &info) { return "LT" + std::to_string(info.param.type); });

TEST(Screen, EveryCommandOnTheScreen)
{
    // One plot unit per pixel on a 400 x 260 canvas: device (x, 260 - y).
    EmbeddedPlot w(xenv::write_file("IN;SC 0,400,0,260;SP1;PA 10,250;PD 110,250;PU;"
                                    "SP3;PA 150,200;EA 250,100;"
                                    "SP2;PA 300,100;PR;RA 50,50;PA;"
                                    "SP4;LT2;PA 10,20;PD 210,20;PU;LT;"
                                    "UC 1,2,3;"
                                    "SP6;PA 20,150;LBHi\nPD 60,150;PU;"
                                    "SP5;DF;PD 5,255;"),
                   400, 260);
    EXPECT_EQ(w.show(), "");
    EXPECT_EQ(xenv::take_x_errors(), 0);
    Image image = grab(w.canvas());
    ASSERT_TRUE(image);
    auto at = [&](int x, int y) { return XGetPixel(image.get(), x, y); };
    constexpr unsigned long kBlue = 0x0000ff, kGreen = 0x00ff00, kCyan = 0x00ffff, kMagenta = 0xff00ff,
                            kYellow = 0xffff00;

    // PA, PD, PU in pen 1: (10,10) to (110,10).
    for (int x = 10; x <= 110; ++x)
        EXPECT_EQ(at(x, 10), kRed) << "x " << x;
    EXPECT_EQ(count_pixels(image, kRed), 101);
    // EA: the outline from (150,60) to (250,160), nothing inside.
    for (int i = 0; i <= 100; ++i) {
        EXPECT_EQ(at(150 + i, 60), kBlue);
        EXPECT_EQ(at(150 + i, 160), kBlue);
        EXPECT_EQ(at(150, 60 + i), kBlue);
        EXPECT_EQ(at(250, 60 + i), kBlue);
    }
    EXPECT_EQ(count_pixels(image, kBlue), 400);
    // PR then RA: the corner 50 up and right of (300,160).
    EXPECT_EQ(at(300, 160), kGreen);
    EXPECT_EQ(at(350, 110), kGreen);
    EXPECT_EQ(at(325, 135), kWhite);
    EXPECT_EQ(count_pixels(image, kGreen), 200);
    // LT2: 8 on, 8 off from the start of the segment at (10,240).
    for (int x = 10; x <= 210; ++x)
        EXPECT_EQ(at(x, 240), (x - 10) % 16 < 8 ? kCyan : kWhite) << "x " << x;
    EXPECT_EQ(count_pixels(image, kCyan), 104);
    // LB at (20,110): the text above the baseline, then a segment from
    // its end.
    int text = 0, yellow = 0;
    for (int y = 0; y < 260; ++y)
        for (int x = 0; x < 400; ++x) {
            if (at(x, y) != kYellow)
                continue;
            ++yellow;
            if (y == 110 && x >= 32 && x <= 60)
                continue;
            EXPECT_TRUE(x >= 20 && x < 32 && y >= 95 && y < 110) << x << "," << y;
            ++text;
        }
    EXPECT_GT(text, 0);
    EXPECT_EQ(yellow - text, 29);
    // DF: from the top-left corner, after the reset.
    for (int i = 0; i <= 5; ++i)
        EXPECT_EQ(at(i, i), kMagenta) << i;
    EXPECT_EQ(count_pixels(image, kMagenta), 6);
    // Nothing else.
    EXPECT_EQ(count_pixels(image, kWhite), 400 * 260 - 101 - 400 - 200 - 104 - yellow - 6);
}

// Xlib's own error handler, which ends the process at the first X error,
// in place of the tests' counting one until the end of the scope: as in a
// viewer that installs none.
class DefaultErrorHandler {
public:
    DefaultErrorHandler() : counting_(XSetErrorHandler(nullptr)) {}
    ~DefaultErrorHandler() { XSetErrorHandler(counting_); }
    DefaultErrorHandler(const DefaultErrorHandler &) = delete;
    DefaultErrorHandler &operator=(const DefaultErrorHandler &) = delete;

private:
    XErrorHandler counting_;
};

TEST(Screen, MissingLabelFontDrawsNothing)
{
    const std::string font = "-nobody-nofont-medium-r-normal--12-120-*-*-*-*-iso8859-1";
    EmbeddedPlot w(xenv::write_file(kCross) + ";;" + font, 400, 260);
    const std::string message = "Could not load font " + font + "\n";
    Display *dpy = XtDisplay(w.window.form);
    {
        // The screen library answers 0 for the font the server does not
        // have, and the module gives its message: no X error, so a viewer
        // without an error handler goes on.
        DefaultErrorHandler no_handler;
        const std::string err = w.show();
        ASSERT_FALSE(err.empty());
        EXPECT_EQ(err.size() % message.size(), 0u);
        EXPECT_EQ(err.substr(0, message.size()), message);
        EXPECT_EQ(w.render(), message);
        XSync(dpy, False);
    }
    EXPECT_EQ(xenv::take_x_errors(), 0);
    Image image = grab(w.canvas());
    ASSERT_TRUE(image);
    for (int x : {0, 57, 200, 399})
        EXPECT_EQ(XGetPixel(image.get(), x, 130), kWhite) << "x " << x;
    for (int y : {0, 64, 259})
        EXPECT_EQ(XGetPixel(image.get(), 200, y), kWhite) << "y " << y;
}

TEST(Screen, ManyPassesKeepHeapAndServerFontsFlat)
{
    EmbeddedPlot w(xenv::write_file("SP1;PA 1000,1000;PD 20000,15000;LBA label on the plot\nSP3;LBand more\n"), 400,
                   260);
    const std::string err = w.show();
    EXPECT_EQ(err, "");
    Display *dpy = XtDisplay(w.window.form);
    for (int pass = 0; pass < 50; ++pass)
        w.render();
    XSync(dpy, False);
    const int fonts_before = server_fonts(dpy);
    ASSERT_GE(fonts_before, 0);
    const std::size_t heap_before = resources::heap_in_use();

    for (int pass = 0; pass < 2000; ++pass)
        w.render();
    XSync(dpy, False);

    const std::size_t heap_after = resources::heap_in_use();
    EXPECT_LE(heap_after, heap_before + 16 * 1024) << "before " << heap_before << " after " << heap_after;
    EXPECT_EQ(server_fonts(dpy), fonts_before);
    EXPECT_EQ(xenv::take_x_errors(), 0);

    // The passes drew: the label's pen is in the window.
    Image image = grab(w.canvas());
    ASSERT_TRUE(image);
    int blue = 0;
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x)
            blue += XGetPixel(image.get(), x, y) == 0x0000ff;
    EXPECT_GT(blue, 0);
}

}  // namespace
