// Rendering passes with the recording drawing library: the start of a
// pass, the printer target, what carries over from pass to pass and from
// plot to plot, opening the source, baggage plots, and the label font's
// lifetime on the server.

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "embedded.h"
#include "module.h"
#include "recording_drawlib.h"
#include "resources.h"
#include "viewer/services/helpfile.h"
#include "xenv.h"

namespace {

using Lines = std::vector<std::string>;

// The name a pass loads when the plot's argument string gives no font of its own. It is compared
// with the LoadFont call and also built into the expected failure message, so it must match the
// module's string character for character.
constexpr const char *kFont12 = "-adobe-helvetica-medium-r-normal--12-120-*-*-*-*-iso8859-1";

// Reduces the recording to the order of its calls. Comparing the whole vector makes a missing,
// extra or reordered call fail, which lookups by kind would let through.
std::vector<PdCall::Kind> kinds()
{
    std::vector<PdCall::Kind> out;
    for (const PdCall &c : recording::calls())
        out.push_back(c.kind);
    return out;
}

// Fonts the server holds for the client of this connection.
int server_fonts(Display *dpy)
{
    return resources::server_count(dpy, "FONT");
}

int open_descriptors()
{
    // Iterating /proc/self/fd opens a descriptor of its own, which is counted as well. It adds the
    // same amount at each call, so compare two results with each other and not with a fixed
    // number.
    int n = 0;
    for ([[maybe_unused]] const auto &e : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

// ---------------------------------------------------------------------
// Start of a pass

TEST(StartOfPass, TargetThenFontThenMetrics)
{
    EmbeddedPlot w(xenv::write_file("PD 330,330;"));
    EXPECT_EQ(w.render(), "");
    const std::vector<PdCall> &calls = recording::calls();
    // ASSERT rather than EXPECT: a shorter recording has to end the test here, because calls[1] to
    // calls[3] are indexed below.
    ASSERT_EQ(kinds(),
              (std::vector<PdCall::Kind>{PdCall::IsPrinter, PdCall::LoadFont, PdCall::QueryFont, PdCall::DrawLine}));
    for (const PdCall &c : calls)
        EXPECT_EQ(c.dpy, xenv::display());
    EXPECT_EQ(calls[1].text, kFont12);
    EXPECT_NE(calls[2].value, 0u);
    EXPECT_EQ(calls[3].gc, w.record()->default_gc);
    EXPECT_EQ(calls[3].gc, DefaultGC(xenv::display(), DefaultScreen(xenv::display())));
}

TEST(StartOfPass, NamedFontIsLoaded)
{
    const std::string font = "-adobe-helvetica-bold-r-normal--14-140-75-75-p-82-iso8859-1";
    // The argument string is split at semicolons: the file name, an empty field, then the font.
    // Both semicolons are needed to put the font in the third place.
    EmbeddedPlot w(xenv::write_file("PD 330,330;") + ";;" + font);
    EXPECT_EQ(w.render(), "");
    ASSERT_EQ(recording::calls_of(PdCall::LoadFont).size(), 1u);
    EXPECT_EQ(recording::calls_of(PdCall::LoadFont)[0].text, font);
    EXPECT_EQ(recording::lines(), (Lines{"(0,0)-(10,640)"}));
}

struct FontFailure {
    const char *name;
    bool fail_load, fail_query;
    // The complete list of library calls expected in one pass. It ends at the step that fails, so
    // a case also proves that nothing is called after that step.
    std::vector<PdCall::Kind> calls;
};

TEST(StartOfPass, FontFailureDrawsNothingAtEveryPass)
{
    const FontFailure cases[] = {
        {"load", true, false, {PdCall::IsPrinter, PdCall::LoadFont}},
        {"query", false, true, {PdCall::IsPrinter, PdCall::LoadFont, PdCall::QueryFont}},
    };
    for (const FontFailure &c : cases) {
        SCOPED_TRACE(c.name);
        // The source selects a pen and a line type, draws and prints a label, so any command that
        // still ran after the font failure would show up as an extra call or a moved pen.
        EmbeddedPlot w(xenv::write_file("SP1;LT2;PD 330,330;LBHi\n"));
        // Taken before the first pass, so that a source left open in any of the three passes would
        // raise the later count.
        const int fds = open_descriptors();
        for (int pass = 0; pass < 3; ++pass) {
            recording::reset();
            // Both flags are set anew after each reset and immediately before the pass, which then
            // goes straight to the module's proc with nothing else in between.
            recording::fail_load_font(c.fail_load);
            recording::fail_query_font(c.fail_query);
            const std::string err =
                xenv::capture_stderr([&] { module().proc(w.window.form, &w.data, MSG_RENDER, w.reply); });
            // A failed load and a failed query give the same message, although the query case
            // already had a font loaded.
            EXPECT_EQ(err, std::string("Could not load font ") + kFont12 + "\n");
            EXPECT_EQ(kinds(), c.calls);
            EXPECT_EQ(w.record()->cur_x, 0);
        }
        // Every pass closed its source.
        EXPECT_EQ(open_descriptors(), fds);
        recording::reset();
    }
}

TEST(StartOfPass, UnknownFontNameIsReported)
{
    // No failure is forced here: the load is refused because of the name itself, and QueryFont is
    // not reached. The message carries the name from the argument string and not the default one.
    EmbeddedPlot w(xenv::write_file("PD 330,330;") + ";;-nobody-nofont-medium-r-normal--12-120-*-*-*-*-iso8859-1");
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(w.render(), "Could not load font -nobody-nofont-medium-r-normal--12-120-*-*-*-*-iso8859-1\n");
        EXPECT_EQ(kinds(), (std::vector<PdCall::Kind>{PdCall::IsPrinter, PdCall::LoadFont}));
    }
}

// ---------------------------------------------------------------------
// The printer target

struct Printer {
    // A connection other than xenv::display(), which the recording library is told to treat as a
    // printer. Its GC is made from this connection, so dpy must stay declared before gc: members
    // are initialised in that order.
    Display *dpy = xenv::open_display("DISPLAY");
    GC gc = XCreateGC(dpy, DefaultRootWindow(dpy), 0, nullptr);
    Printer() { recording::set_printer(dpy, true); }
    ~Printer()
    {
        // The mark is taken off again so that the display does not stay a printer in the recording
        // library after the test.
        recording::set_printer(dpy, false);
        XFreeGC(dpy, gc);
    }
    EmbedData data(const EmbedData &from, unsigned short x, unsigned short y) const
    {
        // Works on a copy: the plot's own record keeps its screen display and GC, and a test can
        // render either of the two.
        EmbedData d = from;
        d.display = dpy;
        d.gc = gc;
        d.x_offset = x;
        d.y_offset = y;
        return d;
    }
};

TEST(PrinterTarget, GcOffsetsAndCanvasWindow)
{
    Printer printer;
    EmbeddedPlot w(xenv::write_file("SP2;LT4;PD 330,21120;EA 660,21120;LBHi\nPD 0,0;"));
    // The canvas has no window until the widgets are realized, and the window is compared below.
    // Whatever this draws does not matter, since render() starts with an empty recording.
    w.show();
    const ::Window canvas = XtWindow(w.canvas());
    ASSERT_NE(canvas, 0u);

    EmbedData data = printer.data(w.data, 100, 50);
    EXPECT_EQ(w.render(&data), "");
    EXPECT_EQ(kinds(), (std::vector<PdCall::Kind>{
                           PdCall::IsPrinter, PdCall::LoadFont, PdCall::QueryFont, PdCall::SetForeground,
                           PdCall::ChangeGC, PdCall::SetDashes, PdCall::DrawLine, PdCall::DrawLine, PdCall::DrawLine,
                           PdCall::DrawLine, PdCall::DrawLine, PdCall::DrawText, PdCall::DrawLine}));
    for (const PdCall &c : recording::calls()) {
        EXPECT_EQ(c.dpy, printer.dpy);
        // This relies on the order of the PdCall kinds: those from SetForeground on take a GC,
        // while the printer query and the font calls before it do not.
        if (c.kind >= PdCall::SetForeground) {
            EXPECT_EQ(c.gc, printer.gc);
        }
        if (c.kind == PdCall::DrawLine || c.kind == PdCall::DrawText) {
            EXPECT_EQ(c.drawable, canvas);
        }
    }
    EXPECT_EQ(recording::calls()[1].text, kFont12);
    EXPECT_EQ(recording::calls()[3].value, w.record()->pens[2].pixel);
    // Without the offsets the pen goes to (10,10), as 330/33 = 10 and 650 - 21120/33 = 10. The
    // shift of (100,50) makes that (110,60). EA's corner lies at the same height, so two of its
    // four edges have no length. The last line starts at 132 because the label "Hi" moved the pen
    // on by 12 pixels.
    EXPECT_EQ(recording::lines(), (Lines{"(100,50)-(110,60)", "(110,60)-(110,60)", "(110,60)-(120,60)",
                                         "(110,60)-(120,60)", "(120,60)-(120,60)", "(132,60)-(100,700)"}));
    const PdCall text = recording::calls_of(PdCall::DrawText).at(0);
    // The label is shifted like the lines: the pen at (20,10) becomes (120,60). The third number
    // is the length of the text.
    EXPECT_EQ(text.ints, (std::vector<int>{120, 60, 2, 0}));
    EXPECT_EQ(text.text, "Hi");
    // The pen itself is in device pixels of the canvas.
    EXPECT_EQ(w.record()->cur_x, 0);
    // PD 0,0 leaves the pen at (0,650), while the line drawn for it ends at (100,700). The shift
    // is added when drawing and is not stored in the record, or it would add up from one command
    // to the next.
    EXPECT_EQ(w.record()->cur_y, 650);
}

TEST(PrinterTarget, OffsetsAreUnsigned)
{
    Printer printer;
    EmbeddedPlot w(xenv::write_file("PD 330,21120;LBHi\n"));
    // 65535 is the largest unsigned short. Taken as a signed one it would be -1, and the first
    // line would start at (-1,-1) instead of (65535,65535).
    EmbedData data = printer.data(w.data, 65535, 65535);
    EXPECT_EQ(w.render(&data), "");
    EXPECT_EQ(recording::lines(), (Lines{"(65535,65535)-(65545,65545)"}));
    EXPECT_EQ(recording::calls_of(PdCall::DrawText).at(0).ints, (std::vector<int>{65545, 65545, 2, 0}));
}

TEST(PrinterTarget, OffsetsStopAtTheIntLimit)
{
    Printer printer;
    EmbeddedPlot w(xenv::write_file("PA 1000000000000000.0,-1000000000000000.0;PD 0,0;LBHi\n"));
    EmbedData data = printer.data(w.data, 100, 50);
    EXPECT_EQ(w.render(&data), "");
    // PA has already put both pen coordinates at INT_MAX. Adding 100 or 50 must stay at that
    // limit, as a plain int addition would overflow. The other end is the ordinary (0,650) plus
    // the offsets.
    EXPECT_EQ(recording::lines(), (Lines{"(2147483647,2147483647)-(100,700)"}));
}

TEST(PrinterTarget, ScreenPassOfTheSamePlotIsUnshifted)
{
    Printer printer;
    EmbeddedPlot w(xenv::write_file("PD 330,21120;"));
    EmbedData data = printer.data(w.data, 100, 50);
    EXPECT_EQ(w.render(&data), "");
    EXPECT_EQ(recording::lines(), (Lines{"(100,50)-(110,60)"}));
    // The screen pass after it: its own display, the default GC, no shift,
    // whatever offsets and GC its record holds.
    EmbedData screen = data;
    // Only the display changes; the copy still holds the printer's GC and the offsets 100 and 50.
    // The display alone decides which kind of pass it is.
    screen.display = xenv::display();
    EXPECT_EQ(w.render(&screen), "");
    EXPECT_EQ(recording::lines(), (Lines{"(0,0)-(10,10)"}));
    const std::vector<PdCall> lines = recording::calls_of(PdCall::DrawLine);
    EXPECT_EQ(lines.at(0).gc, w.record()->default_gc);
    EXPECT_EQ(lines.at(0).dpy, xenv::display());
}

TEST(PrinterTarget, PenSelectNeedsAColourRecord)
{
    Printer printer;
    EmbeddedPlot w(xenv::write_file("SP1;PD 330,21120;"));
    // The record is made monochrome by hand. SP1 then sets no foreground, even on a printer, and
    // the drawing after it goes on as usual.
    w.record()->is_color = 0;
    EmbedData data = printer.data(w.data, 0, 0);
    EXPECT_EQ(w.render(&data), "");
    EXPECT_TRUE(recording::calls_of(PdCall::SetForeground).empty());
    EXPECT_EQ(recording::lines(), (Lines{"(0,0)-(10,10)"}));
}

// ---------------------------------------------------------------------
// The label font on the server

TEST(LabelFont, ScreenPassesReleaseItPrinterPassesDoNot)
{
    EmbeddedPlot w(xenv::write_file("PA 0,0;LBHi\n"));
    Display *dpy = xenv::display();
    // One pass runs before the count is taken, so that whatever the first pass may leave behind is
    // part of the baseline and the twenty passes after it have to keep the number level.
    w.render();
    const int before = server_fonts(dpy);
    ASSERT_GE(before, 0);
    for (int pass = 0; pass < 20; ++pass)
        EXPECT_EQ(w.render(), "");
    EXPECT_EQ(server_fonts(dpy), before);
    EXPECT_EQ(xenv::take_x_errors(), 0);

    // On a printer the drawing library owns the font: nothing is released.
    Printer printer;
    const int printer_before = server_fonts(printer.dpy);
    EmbedData data = printer.data(w.data, 0, 0);
    for (int pass = 0; pass < 3; ++pass)
        EXPECT_EQ(w.render(&data), "");
    // One font more for each of the three passes on the printer connection.
    EXPECT_EQ(server_fonts(printer.dpy), printer_before + 3);
    // One label and not three: the recording holds the last pass alone.
    EXPECT_EQ(recording::calls_of(PdCall::DrawText).size(), 1u);
}

// ---------------------------------------------------------------------
// Carry-over

TEST(CarryOver, ScalingFromPassToPass)
{
    EmbeddedPlot w(xenv::write_file("PD 3300,3300;SC 0,100,0,100;PD 100,100;"));
    EXPECT_EQ(w.render(), "");
    EXPECT_EQ(recording::lines(), (Lines{"(0,0)-(100,550)", "(100,550)-(650,0)"}));
    EXPECT_EQ(w.render(), "");
    // The window set by SC outlives the pass, while the pen starts at (0,0) again. With the factor
    // 6.5 still in force, 3300 becomes 21450 and the height 650 - 21450 = -20800. The third pass
    // repeats the second, because SC sets the same window again.
    EXPECT_EQ(recording::lines(), (Lines{"(0,0)-(21450,-20800)", "(21450,-20800)-(650,0)"}));
    EXPECT_EQ(w.render(), "");
    EXPECT_EQ(recording::lines(), (Lines{"(0,0)-(21450,-20800)", "(21450,-20800)-(650,0)"}));
}

// The first pass ends inside a long token, a skipped command that runs to
// the end of the input, which leaves yytext full of its characters. The
// next pass of the record reports a token of 21 characters after LT: its
// text is that pass's characters alone, however few the blanks or
// characters read before it.
TEST(CarryOver, TokenTextOfTheNextPassIsItsOwn)
{
    EmbeddedPlot w(xenv::write_file("LT2 12345678901234567890P;CI" + std::string(300, 'x')));
    const std::string message = "\nSyntax error: Unexpected token 0, symbol `12345678901234567890P'\n";
    // The first pass has nothing to inherit; the second and third are the ones that start with the
    // leftovers of the long token.
    for (int pass = 0; pass < 3; ++pass)
        EXPECT_EQ(w.render(), message) << "pass " << pass;
}

TEST(CarryOver, ColourAndLineTypeFromPlotToPlot)
{
    // The calls must reach X as well as the recording, because the test reads the colour and the
    // line style back from the GC itself.
    recording::set_forward_to_x(true);
    Display *dpy = xenv::display();
    GC shared = DefaultGC(dpy, DefaultScreen(dpy));
    {
        EmbeddedPlot a(xenv::write_file("SP2;LT3;PD 330,330;"));
        EmbeddedPlot b(xenv::write_file("PD 660,660;"));
        XGCValues v;
        XGetGCValues(dpy, shared, GCForeground, &v);
        EXPECT_EQ(v.foreground, WhitePixel(dpy, DefaultScreen(dpy)));
        a.show();
        b.show();

        // a is rendered directly before b, so the state that b meets in the shared GC is a's,
        // whatever the exposes of the two windows drew before.
        EXPECT_EQ(a.render(), "");
        EXPECT_EQ(b.render(), "");
        // b selects neither pen nor line type: it draws with what a left
        // in the shared GC.
        EXPECT_TRUE(recording::calls_of(PdCall::SetForeground).empty());
        EXPECT_TRUE(recording::calls_of(PdCall::ChangeGC).empty());
        const std::vector<PdCall> lines = recording::calls_of(PdCall::DrawLine);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].gc, shared);
        XGetGCValues(dpy, shared, GCForeground | GCLineStyle, &v);
        EXPECT_EQ(v.foreground, a.record()->pens[2].pixel);
        EXPECT_EQ(v.line_style, LineOnOffDash);

        // And from pass to pass of the same plot.
        EXPECT_EQ(b.render(), "");
        XGetGCValues(dpy, shared, GCForeground | GCLineStyle, &v);
        EXPECT_EQ(v.foreground, a.record()->pens[2].pixel);
        EXPECT_EQ(v.line_style, LineOnOffDash);
        EXPECT_EQ(xenv::take_x_errors(), 0);
    }
    // The GC belongs to the display and outlives both plots. Its line attributes go back to X's
    // defaults, or later drawing with it in this program would still be dashed.
    XSetLineAttributes(dpy, shared, 0, LineSolid, CapButt, JoinMiter);
    recording::set_forward_to_x(false);
}

// ---------------------------------------------------------------------
// Opening the source

// A message repeated n >= 1 times, and nothing else.
int repeats(const std::string &text, const std::string &message)
{
    // The message must not be empty, since its size is the divisor. With the message "ab", "abab"
    // gives 2, while "aba" and an empty text give 0.
    if (text.empty() || text.size() % message.size() != 0)
        return 0;
    for (std::size_t i = 0; i < text.size(); i += message.size())
        if (text.compare(i, message.size(), message) != 0)
            return 0;
    return static_cast<int>(text.size() / message.size());
}

TEST(OpenSource, MissingFileAtEveryPass)
{
    const std::string name = xenv::temp_dir() + "/no-such-plot.hpgl";
    const std::string message = "Could not open file \"" + name + "\" for read access.\n";
    EmbeddedPlot w(name);
    // A value that a reset would replace by 0, so that finding it again shows that the record was
    // not touched.
    w.record()->cur_x = 77;
    EXPECT_EQ(w.render(), message);
    EXPECT_EQ(w.render(), message);
    EXPECT_TRUE(recording::calls().empty());
    // Not even the plotter is reset.
    EXPECT_EQ(w.record()->cur_x, 77);
    // Exposes too.
    recording::reset();
    const std::string err = w.show();
    // How many exposes arrive when the window appears is up to the server and the window manager,
    // so any number of messages from one up is accepted.
    EXPECT_GE(repeats(err, message), 1) << err;
    EXPECT_TRUE(recording::calls().empty());
}

TEST(OpenSource, RelativeNameIsTheWorkingDirectorysFile)
{
    const std::string dir = xenv::temp_dir();
    xenv::write_file("relative.hpgl", "PD 330,330;");
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    {
        EmbeddedPlot w("relative.hpgl");
        EXPECT_EQ(w.render(), "");
        EXPECT_EQ(recording::lines(), (Lines{"(0,0)-(10,640)"}));
    }
    // Restored before the second plot is made: the same name, looked up from the former directory,
    // must now fail.
    std::filesystem::current_path(cwd);
    EmbeddedPlot elsewhere("relative.hpgl");
    EXPECT_EQ(elsewhere.render(), "Could not open file \"relative.hpgl\" for read access.\n");
}

TEST(OpenSource, SourceIsClosedAfterEveryPass)
{
    EmbeddedPlot w(xenv::write_file("PD 330,330;IN PD 660,660;"));
    const int fds = open_descriptors();
    for (int pass = 0; pass < 5; ++pass)
        EXPECT_EQ(w.render(), "");
    EXPECT_EQ(open_descriptors(), fds);
}

TEST(OpenSource, ExposeOfASmallAreaDrawsTheWholePlot)
{
    EmbeddedPlot w(xenv::write_file("PD 330,330;PU 6600,6600;PD 9900,9900;"));
    w.show();
    // Drops what was drawn when the window appeared, so that the comparison below sees the sent
    // expose alone.
    recording::reset();
    Display *dpy = xenv::display();
    XEvent event{};
    event.xexpose.type = Expose;
    event.xexpose.display = dpy;
    event.xexpose.window = XtWindow(w.canvas());
    // A patch of 4 x 4 pixels that neither segment touches. Both are expected all the same, and
    // just once, so the pass neither clips its commands to the exposed area nor runs twice.
    event.xexpose.x = 500;
    event.xexpose.y = 300;
    event.xexpose.width = 4;
    event.xexpose.height = 4;
    event.xexpose.count = 0;
    ASSERT_NE(XSendEvent(dpy, event.xexpose.window, False, ExposureMask, &event), 0);
    EXPECT_EQ(xenv::capture_stderr([] { xenv::drain(); }), "");
    EXPECT_EQ(recording::lines(), (Lines{"(0,0)-(10,640)", "(200,450)-(300,350)"}));
}

// Closes the help file even when a failing ASSERT returns early. The guard is declared outside the
// blocks that hold the plots, so they are destroyed before the file they read from is closed.
struct HelpFileGuard {
    HelpFile *file;
    ~HelpFileGuard() { help_file_close(file); }
};

TEST(Baggage, PlotFromTheHelpFile)
{
    const std::string zip = xenv::write_zip("plots.zip", {{"readme.txt", "not a plot"},
                                                          {"plot.hpgl", "SP1;PD 330,330;EA 660,660;LBHi\nPD 0,0;"},
                                                          {"other.hpgl", "PD 990,990;"}});
    std::string why;
    HelpFile *help = help_file_open(zip.c_str(), &why);
    ASSERT_NE(help, nullptr) << why;
    HelpFileGuard guard{help};
    {
        EmbeddedPlot w("!plot.hpgl");
        w.data.help_file = help;
        // One line for PD, four for the edges of EA from (10,640) to (20,630), and one for the
        // last PD, which starts 12 pixels to the right of the corner, after the label.
        const Lines want{"(0,0)-(10,640)",    "(10,640)-(10,630)", "(10,640)-(20,640)",
                         "(10,630)-(20,630)", "(20,640)-(20,630)", "(32,630)-(0,650)"};
        for (int pass = 0; pass < 3; ++pass) {
            EXPECT_EQ(w.render(), "");
            EXPECT_EQ(recording::lines(), want);
            ASSERT_EQ(recording::calls_of(PdCall::DrawText).size(), 1u);
            EXPECT_EQ(recording::calls_of(PdCall::DrawText)[0].text, "Hi");
        }
        // An expose reads the help file of the create-time record.
        recording::reset();
        EXPECT_EQ(w.show(), "");
        const Lines drawn = recording::lines();
        ASSERT_GE(drawn.size(), want.size());
        // The window may be exposed more than once and each pass adds its lines again, so only the
        // first pass is compared.
        EXPECT_EQ(Lines(drawn.begin(), drawn.begin() + want.size()), want);
    }
    {
        EmbeddedPlot w("!missing.hpgl");
        w.data.help_file = help;
        // The '!' marks a name inside the help file and is not part of the name in the message.
        const std::string message = "Could not open baggage file \"missing.hpgl\" for read access.\n";
        EXPECT_EQ(w.render(), message);
        EXPECT_EQ(w.render(), message);
        EXPECT_TRUE(recording::calls().empty());
        recording::reset();
        const std::string err = w.show();
        EXPECT_GE(repeats(err, message), 1) << err;
    }
}

}  // namespace
