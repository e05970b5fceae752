// hpglview's options end to end: the X toolkit's standard options and the
// Hpglview resources take effect, unknown options are bad usage, plots
// come from standard input and prints go to standard output, and every
// plot that can't be opened is said once, before anything is drawn.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <Xm/Xm.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "run.h"
#include "running_viewer.h"
#include "xenv.h"

namespace {

// --- the toolkit's options, in the viewer's own start ---------------------

struct Geometry {
    int x, y, width, height;
};

// The attributes' x and y are relative to the parent window, so the position comes from
// translating the window's own corner 0,0 into root coordinates instead. Width and height are
// taken as they are and leave out the window's border.
Geometry geometry_of(Display *dpy, Window w)
{
    XWindowAttributes a;
    XGetWindowAttributes(dpy, w, &a);
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
    return {x, y, a.width, a.height};
}

TEST(ToolkitOptions, GeometryAndTitle)
{
    const std::string plot = xenv::write_file("tk-a.hpgl", kCross);
    RunningViewer r({"-geometry", "640x480+200+100", "-title", "My Plot", plot});
    r.show();
    char *name = nullptr;
    // XtWindow has no window to give until the shell is realized, so show() has to come first.
    // XFetchName returns 0 when the window has no name, and the assertion then ends the test
    // before name is read.
    ASSERT_TRUE(XFetchName(r.v.dpy, XtWindow(r.v.shell), &name));
    EXPECT_STREQ(name, "My Plot");
    XFree(name);
    const Geometry g = geometry_of(r.v.dpy, XtWindow(r.v.shell));
    EXPECT_EQ(g.x, 200);
    EXPECT_EQ(g.y, 100);
    EXPECT_EQ(g.width, 640);
    EXPECT_EQ(g.height, 480);
    EXPECT_EQ(r.v.plots.size(), 1u) << "the options' words are no plots";
}

// The state asked for is a property on the shell's window, WM_HINTS, so the shell must be realized
// before it can be read back. What a window manager then does with it plays no part here.
TEST(ToolkitOptions, IconicAsksToStartAsAnIcon)
{
    const std::string plot = xenv::write_file("tk-b.hpgl", kCross);
    RunningViewer r({"-iconic", plot});
    XtRealizeWidget(r.v.shell);
    XWMHints *hints = XGetWMHints(r.v.dpy, XtWindow(r.v.shell));
    ASSERT_NE(hints, nullptr);
    // initial_state means something only when StateHint is set in flags, so the flag is checked
    // along with the value.
    EXPECT_TRUE(hints->flags & StateHint);
    EXPECT_EQ(hints->initial_state, IconicState);
    XFree(hints);
}

// -bg and -fg set the loose resources *background and *foreground, which match widgets at any
// depth, the plot's canvas included. The canvas therefore keeps its white only if the viewer gives
// it that colour in a way these resources don't override.
TEST(ToolkitOptions, ColoursOfTheWindowsOwnWidgetsAndNotThePlots)
{
    const std::string plot = xenv::write_file("tk-c.hpgl", kCross);
    RunningViewer r({"--size", "200x130", "-bg", "#ff0000", "-fg", "#0000ff", plot});
    r.show();
    Pixel bg = 0, fg = 0, paper = 0;
    XtVaGetValues(r.find("*menubar"), XmNbackground, &bg, nullptr);
    XtVaGetValues(r.find("*menubar.file"), XmNforeground, &fg, nullptr);
    XtVaGetValues(r.v.plots[0]->canvas, XmNbackground, &paper, nullptr);
    EXPECT_EQ(bg, 0xff0000u);  // pixels of the 24-bit TrueColor server
    EXPECT_EQ(fg, 0x0000ffu);
    EXPECT_EQ(paper, WhitePixel(r.v.dpy, DefaultScreen(r.v.dpy))) << "the plot keeps its white paper";
}

// The name of the font an XFontStruct is.
std::string font_name(Display *dpy, XFontStruct *font)
{
    // The FONT property's value is an atom, and the atom's name is the font's full name. Comparing
    // such names lets two separately loaded fonts be found the same although their structures and
    // ids differ.
    unsigned long atom = 0;
    if (!font || !XGetFontProperty(font, XA_FONT, &atom))
        return "";
    char *name = XGetAtomName(dpy, atom);
    std::string n = name ? name : "";
    XFree(name);
    return n;
}

TEST(ToolkitOptions, FontOfTheWindowsOwnWidgets)
{
    const std::string plot = xenv::write_file("tk-d.hpgl", kCross);
    RunningViewer r({"--size", "200x130", "-fn", "fixed", plot});
    XmRenderTable table = nullptr;
    XtVaGetValues(r.find("*menubar.file"), XmNrenderTable, &table, nullptr);
    ASSERT_NE(table, nullptr);
    XmStringTag *tags = nullptr;
    // Both the array and each tag in it are allocated for the caller, which is why the end of the
    // test frees the tags one by one and then the array.
    const int n = XmRenderTableGetTags(table, &tags);
    ASSERT_GE(n, 1);
    // The table hands out a copy of the rendition, so it has to be given back with
    // XmRenditionFree. Its font is used until then, so the free comes after the comparison.
    XmRendition rendition = XmRenderTableGetRendition(table, tags[0]);
    XtPointer font = nullptr;
    XmFontType type = XmFONT_IS_FONT;
    Arg args[2];
    // For retrieval each Arg holds the address to store to, not a value to set. Both variables
    // must outlive the XmRenditionRetrieve call.
    XtSetArg(args[0], XmNfont, &font);
    XtSetArg(args[1], XmNfontType, &type);
    XmRenditionRetrieve(rendition, args, 2);
    // The font pointer may stand for a font set as well as a single font. The cast to XFontStruct
    // below is valid only for XmFONT_IS_FONT, so this has to be an ASSERT, which stops the test
    // here.
    ASSERT_EQ(type, XmFONT_IS_FONT);
    XFontStruct *fixed = XLoadQueryFont(r.v.dpy, "fixed");
    EXPECT_EQ(font_name(r.v.dpy, static_cast<XFontStruct *>(font)), font_name(r.v.dpy, fixed));
    XFreeFont(r.v.dpy, fixed);
    XmRenditionFree(rendition);
    for (int i = 0; i < n; ++i)
        XtFree(tags[i]);
    XtFree(reinterpret_cast<char *>(tags));
}

// The second server is told from the usual one in two ways: by the connection's name, and by its
// default depth of 8, where the usual server has 24.
TEST(ToolkitOptions, DisplayNamesTheServer)
{
    const char *display8 = std::getenv("HPGL_TEST_DISPLAY8");
    ASSERT_TRUE(display8 && *display8) << "run the tests through tests/with-xvfb.sh";
    const std::string plot = xenv::write_file("tk-e.hpgl", kCross);
    RunningViewer r({"-display", display8, "--size", "200x130", plot});
    EXPECT_STREQ(DisplayString(r.v.dpy), display8);
    EXPECT_EQ(DefaultDepth(r.v.dpy, DefaultScreen(r.v.dpy)), 8);
}

// One way of giving the plot size and the size that must come of it. The text in what serves
// twice: as the failure message and, with some characters replaced, as the name of the test.
struct ResourceCase {
    const char *what;
    std::vector<std::string> args;
    int width, height;
};

class Resources : public ::testing::TestWithParam<ResourceCase> {};

// The size is read from the plot as soon as the viewer is built, with no window shown. The plot's
// path is added after the case's options, so each option keeps its own value beside it.
TEST_P(Resources, PlotSize)
{
    const ResourceCase &c = GetParam();
    std::vector<std::string> args = c.args;
    args.push_back(xenv::write_file("res.hpgl", kCross));
    RunningViewer r(args);
    ASSERT_EQ(r.v.plots.size(), 1u);
    EXPECT_EQ(r.v.plots[0]->width, c.width) << c.what;
    EXPECT_EQ(r.v.plots[0]->height, c.height) << c.what;
}

// The cases fix the order of precedence: --size beats -xrm, which beats the built-in 800x520. A
// resource that starts with a name applies only to a program run under that name, so with -name
// other the line hpglview.plotSize is passed over and 800x520 stands. One that starts with the
// class Hpglview applies under either name.
INSTANTIATE_TEST_SUITE_P(
    Xrm, Resources,
    ::testing::Values(ResourceCase{"built-in", {}, 800, 520},
                      ResourceCase{"xrm", {"-xrm", "*plotSize: 320x240"}, 320, 240},
                      ResourceCase{"size over xrm", {"-xrm", "*plotSize: 320x240", "--size", "100x50"}, 100, 50},
                      ResourceCase{"name", {"-name", "other", "-xrm", "other.plotSize: 240x160"}, 240, 160},
                      ResourceCase{
                          "another name's", {"-name", "other", "-xrm", "hpglview.plotSize: 240x160"}, 800, 520},
                      ResourceCase{"the class", {"-name", "other", "-xrm", "Hpglview.plotSize: 250x150"}, 250, 150}),
    [](const ::testing::TestParamInfo<ResourceCase> &info) {
        // Google Test takes only letters, digits and underscores in a parameter's name, and the
        // names must differ. So "built-in" becomes built_in and "another name's" becomes
        // another_names. A new case with some other punctuation needs a replacement here too.
        std::string n = info.param.what;
        std::replace(n.begin(), n.end(), ' ', '_');
        std::replace(n.begin(), n.end(), '-', '_');
        n.erase(std::remove(n.begin(), n.end(), '\''), n.end());
        return n;
    });

// This is a plain TEST: its suite is Resources, while the parametrised cases above run as
// Xrm/Resources, so a test filter has to name them separately.
TEST(Resources, TheAppDefaultsFileIsReadAndTheUsersResourcesOverrideIt)
{
    const std::string dir = xenv::temp_dir() + "/app-defaults";
    const std::string user = xenv::temp_dir() + "/user-resources";
    mkdir(dir.c_str(), 0755);
    mkdir(user.c_str(), 0755);
    // Both files carry the class name, Hpglview, since that is what the toolkit puts in place of
    // %N in XFILESEARCHPATH. The two sizes differ, so the picture's size tells which file won.
    std::ofstream(dir + "/Hpglview") << "*plotSize: 333x222\n";
    std::ofstream(user + "/Hpglview") << "*plotSize: 300x200\n";
    const std::string plot = xenv::write_file("ad.hpgl", kCross);
    const std::string png = xenv::temp_dir() + "/ad.png";
    struct Case {
        std::vector<std::string> env;
        std::vector<std::string> options;
        int width, height;
    };
    // Each case adds a source that outranks the one before it: the app-defaults file alone gives
    // 333x222, the user's file over it gives 300x200, and -xrm on the command line gives 240x160
    // over the app-defaults file.
    for (const Case &c : {Case{{"XFILESEARCHPATH=" + dir + "/%N"}, {}, 333, 222},
                          Case{{"XFILESEARCHPATH=" + dir + "/%N", "XAPPLRESDIR=" + user + "/"}, {}, 300, 200},
                          Case{{"XFILESEARCHPATH=" + dir + "/%N"}, {"-xrm", "*plotSize: 240x160"}, 240, 160}}) {
        // Starting the program through env sets the variables for that one run. The test's own
        // environment stays as it was, so no case affects the next one.
        std::vector<std::string> argv{"env"};
        argv.insert(argv.end(), c.env.begin(), c.env.end());
        argv.push_back(HPGLVIEW_PATH);
        argv.insert(argv.end(), c.options.begin(), c.options.end());
        argv.insert(argv.end(), {"--snapshot", png, plot});
        const Outcome r = run_program(argv);
        ASSERT_EQ(r.status, 0) << r.err;
        const Image img = read_png(png);
        EXPECT_EQ(img.width, c.width) << c.env.back();
        EXPECT_EQ(img.height, c.height) << c.env.back();
    }
}

// The window is 200 wide and 400 high, so its width limits a square: fitted, the square may be at
// most 200 wide, and 180 leaves room for a small margin. Its middle must then lie near 400 / 2 =
// 200. A size other than the resource's would show up in the picture's size first.
TEST(Resources, PreparedPlotsAreFittedToTheResourcesSize)
{
    // A square: prepared for a window, it fills the window's width and
    // is centred in it.
    const std::string plot = xenv::write_file("square.plt", "IN;SP2;PU0,0;PD1000,0,1000,1000,0,1000,0,0;\n");
    const std::string png = xenv::temp_dir() + "/square.png";
    const Outcome r = hpglview({"-xrm", "*plotSize: 200x400", "--prepare", "--snapshot", png, plot});
    ASSERT_EQ(r.status, 0) << r.err;
    const Image img = read_png(png);
    ASSERT_EQ(img.width, 200);
    ASSERT_EQ(img.height, 400);
    const Box square = ink_box(img, 4);
    ASSERT_FALSE(square.empty());
    EXPECT_NEAR(square.x1 - square.x0, square.y1 - square.y0, 4);
    EXPECT_GE(square.x1 - square.x0, 180) << "as wide as the window";
    EXPECT_NEAR((square.y0 + square.y1) / 2, 200, 4) << "in the middle of the window";
}

// --- the program, run as a user runs it ---------------------------------

// Its windows may take long to come under the sanitizers.
constexpr int kWindowSeconds = 60;

// The viewable top-level windows with this title.
std::vector<Window> windows_titled(Display *d, const std::string &title)
{
    // Only direct children of the root window are looked at. Under a window manager that puts
    // windows into frames of its own, the program's window would be a grandchild and not be found.
    std::vector<Window> found;
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n))
        return found;
    for (unsigned i = 0; i < n; ++i) {
        XWindowAttributes a;
        // A window can go away between the query of the tree and this call, which then returns 0,
        // and the window is skipped. The X error that comes with it goes to the error handler,
        // which is why the callers install one that does nothing.
        if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable)
            continue;
        char *name = nullptr;
        if (XFetchName(d, children[i], &name) && name) {
            // The title must match as a whole, so a window of another test with a longer title is
            // not taken for this one.
            if (title == name)
                found.push_back(children[i]);
            XFree(name);
        }
    }
    if (children)
        XFree(children);
    return found;
}

// The program in its window, started in the background.
struct Shown {
    std::vector<std::string> args;
    // Above 0 while there is a child to wait for; -1 before the start and again after close().
    pid_t pid = -1;
    // The path of a file, not the text itself. Standard output goes to the same file, so a check
    // that it is empty covers both streams.
    std::string err;
    int status = -1;

    explicit Shown(const std::vector<std::string> &arguments) : args(arguments)
    {
        // Counts over all objects of the process, so that each run writes to a file of its own:
        // shown1.err, shown2.err and so on.
        static int serial = 0;
        err = xenv::temp_dir() + "/shown" + std::to_string(++serial) + ".err";
        pid = fork();
        if (pid == 0) {
            const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(e, 2);
            dup2(e, 1);
            // With its home in the temporary folder the program doesn't pick up the resource files
            // of whoever runs the tests, such as .Xdefaults, which could change sizes and colours.
            setenv("HOME", xenv::temp_dir().c_str(), 1);
            // A leak report would add text to standard error and change the exit status, both of
            // which the tests compare. Options already set by the caller are left alone.
            if (!std::getenv("ASAN_OPTIONS"))
                setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            // execv wants an array of char pointers that ends in a null pointer. The pointers lead
            // into the strings of args, which live in the object and so stay valid up to the call.
            std::vector<char *> argv{const_cast<char *>(HPGLVIEW_PATH)};
            for (const std::string &a : args)
                argv.push_back(const_cast<char *>(a.c_str()));
            argv.push_back(nullptr);
            execv(HPGLVIEW_PATH, argv.data());
            // Reached only if execv fails. _exit leaves at once, so the forked copy of the test
            // program neither goes on running tests nor flushes buffers and runs exit handlers
            // that belong to the parent. 127 is the shell's status for a command that can't be
            // run.
            _exit(127);
        }
    }
    // Closes the window as a window manager's close button does, and
    // waits for the program to end; false if it does not.
    bool close(Display *d, Window w)
    {
        // The message follows the window manager conventions: type WM_PROTOCOLS, format 32, the
        // protocol WM_DELETE_WINDOW in the first long and a time in the second. Sent with an empty
        // event mask, it goes to the client that created the window.
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(d, w, False, NoEventMask, &e);
        // The event may still sit in Xlib's output buffer. Nothing below uses the connection, so
        // without the flush the program might never get the message and the wait would run out.
        XFlush(d);
        const bool ended = wait_for_exit(pid, "hpglview " + command_line(args) + ", its window closed", &status);
        // The process has been waited for, and its number may be given to another one. With pid at
        // -1 the destructor neither waits for it nor sends it a signal.
        pid = -1;
        return ended;
    }
    ~Shown()
    {
        // Reached with a live pid when a failed assertion leaves the test before close(). waitpid
        // with WNOHANG returns 0 only while the child still runs; a child that has ended is reaped
        // by this same call. A running one is killed and then reaped, so no viewer is left on the
        // server for later tests.
        if (pid > 0 && waitpid(pid, &status, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
    }
};

TEST(Program, GeometryAndTitleGiveOneWindowThere)
{
    Display *d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    // Xlib's default handler ends the whole process on an error, and looking through windows that
    // come and go can cause one. The handler holds for the process, not just for this connection.
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    const std::string plot = xenv::write_file("chart.hpgl", kCross);
    Shown s({"-geometry", "640x480+200+100", "-title", "My Plot (program)", plot});
    std::vector<Window> found;
    // The condition stores what it found, so after the wait found holds the result of the last,
    // successful look and needs no second query.
    ASSERT_TRUE(eventually([&] { return !(found = windows_titled(d, "My Plot (program)")).empty(); }, kWindowSeconds))
        << slurp(s.err);
    EXPECT_EQ(found.size(), 1u);
    const Geometry g = geometry_of(d, found[0]);
    EXPECT_EQ(g.x, 200);
    EXPECT_EQ(g.y, 100);
    EXPECT_EQ(g.width, 640);
    EXPECT_EQ(g.height, 480);
    ASSERT_TRUE(s.close(d, found[0]));
    EXPECT_TRUE(WIFEXITED(s.status) && WEXITSTATUS(s.status) == 0) << slurp(s.err);
    // Read after the program has ended, so that words written while closing count too.
    EXPECT_EQ(slurp(s.err), "");
    XCloseDisplay(d);
}

TEST(Program, APlotThatCantBeOpenedIsSaidAtStartOnce)
{
    Display *d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    const std::string good = xenv::write_file("start-good.hpgl", kCross);
    const std::string missing = xenv::temp_dir() + "/start-missing.hpgl";
    // Four tall windows: the last is far below the view.
    Shown s({"--size", "300x500", good, good, good, missing});
    std::vector<Window> found;
    // The title lists the plots by file name without their folders, and the one that can't be
    // opened keeps its place in it.
    const std::string title = "hpglview: start-good.hpgl, start-good.hpgl, start-good.hpgl, start-missing.hpgl";
    ASSERT_TRUE(eventually([&] { return !(found = windows_titled(d, title)).empty(); }, kWindowSeconds))
        << slurp(s.err);
    const std::string said = "hpglview: cannot open plot " + missing + ": No such file or directory\n";
    EXPECT_EQ(slurp(s.err), said) << "said before the window shows, while the plot is out of view";
    ASSERT_TRUE(s.close(d, found[0]));
    // The same text is compared again once the program has ended: a second message, from drawing
    // or from closing, would make the file longer than said.
    EXPECT_EQ(slurp(s.err), said);
    XCloseDisplay(d);
}

// A run that does not end is stopped at its limit and fails the case that
// made it, naming the run. Without --print or --snapshot the program shows
// its window and waits for its user, so it never ends on its own.
TEST(Program, ARunThatDoesNotEndIsStoppedAndNamed)
{
    static std::string plot;
    plot = xenv::write_file("never-ends.hpgl", kCross);
    static Outcome r;
    // The macro catches the failure that run_program reports and passes only if there is exactly
    // one, not fatal, with this text in it. The last argument is the limit in seconds, kept at 1
    // because the run is bound to use it up.
    EXPECT_NONFATAL_FAILURE(r = run_program({HPGLVIEW_PATH, "--size", "100x60", plot}, false, "", 1),
                            "never-ends.hpgl: still running after 1 s, stopped");
    // A run ended by a signal is given the shell's way, as 128 plus the signal's number: 128 + 9 =
    // 137 for SIGKILL.
    EXPECT_EQ(r.status, 128 + SIGKILL);
}

struct BadUse {
    const char *what;
    std::vector<std::string> args;
    // Only a part of the line; the test checks the "hpglview: " at its start and the number of
    // lines separately.
    const char *says;
};

class BadOptions : public ::testing::TestWithParam<BadUse> {};

TEST_P(BadOptions, OneLineAndStatusTwo)
{
    const BadUse &c = GetParam();
    std::vector<std::string> args;
    for (const std::string &a : c.args)
        args.push_back(a == "@plot" ? xenv::write_file("bad.hpgl", kCross) : a);
    const Outcome r = hpglview(args);
    EXPECT_EQ(r.status, 2) << c.what;
    EXPECT_EQ(count_lines(r.err), 1) << c.what << ": " << r.err;
    // rfind with position 0 can match only at the very start, so this asks whether the text begins
    // with the prefix.
    EXPECT_EQ(r.err.rfind("hpglview: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << ": " << r.err;
    EXPECT_EQ(r.out, "");
}

// -geom and +rv are words the toolkit's own parser would accept, the first as an abbreviation of
// -geometry; here both have to be refused. For --bogus=1 and --help=yes the message names the
// option. Two plots make two pages, which is why png on standard output is refused with "@plot"
// given twice.
INSTANTIATE_TEST_SUITE_P(
    Unknown, BadOptions,
    ::testing::Values(BadUse{"unknown single dash", {"-bogus", "@plot"}, "unknown option -bogus"},
                      BadUse{"abbreviation", {"-geom", "640x480", "@plot"}, "unknown option -geom"},
                      BadUse{"unknown double dash", {"--bogus=1", "@plot"}, "unknown option --bogus"},
                      BadUse{"plus", {"+rv", "@plot"}, "unknown option +rv"},
                      BadUse{"help with a value", {"--help=yes", "@plot"}, "unknown option --help"},
                      BadUse{"toolkit option without value", {"@plot", "-geometry"}, "-geometry needs a value"},
                      BadUse{"standard output without format", {"--print", "-", "@plot"}, "--format"},
                      BadUse{"unknown format",
                             {"--format", "jpg", "--print", "x.pdf", "@plot"},
                             "--format is pdf, ps, eps, svg or png"},
                      BadUse{"pages of png on standard output",
                             {"--print", "-", "--format", "png", "@plot", "@plot"},
                             "standard output holds one page"},
                      BadUse{"page 0", {"--page", "0", "@plot"}, "--page wants a page number from 1, not \"0\""},
                      BadUse{"page and raw", {"--page", "2", "--raw", "@plot"}, "--page and --raw go not together"},
                      BadUse{"empty print", {"--print", "", "@plot"}, "--print wants a file"}),
    [](const ::testing::TestParamInfo<BadUse> &info) {
        // Only spaces are replaced, so the text of a new case must hold nothing but letters,
        // digits, underscores and spaces to give a valid test name.
        std::string n = info.param.what;
        std::replace(n.begin(), n.end(), ' ', '_');
        return n;
    });

TEST(Program, DashHIsHelp)
{
    const Outcome h = hpglview({"-h"}), help = hpglview({"--help"});
    EXPECT_EQ(h.status, 0);
    EXPECT_EQ(h.out, help.out);
    EXPECT_EQ(h.out.rfind("Usage: hpglview", 0), 0u);
    EXPECT_EQ(h.err, "");
}

// Before the --, -title would be the toolkit's option. After it the word is tried as a file and
// fails to open, so the status is 1, for a plot that can't be opened, and not 2, for bad usage. No
// print may be left behind.
TEST(Program, DoubleDashEndsTheOptions)
{
    const std::string out = xenv::temp_dir() + "/dd.pdf";
    const Outcome r = hpglview({"--print", out, "--", "-title"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "hpglview: cannot open plot -title: No such file or directory\n") << "-title after -- is a plot";
    EXPECT_FALSE(exists(out));
}

// --- standard input and output --------------------------------------------

// Runs the program with standard input from the file `in` and standard
// output into `out`.
Outcome run_with_files(const std::vector<std::string> &args, const std::string &in, const std::string &out)
{
    // Given one argument, write_file takes it as the content and returns the path it wrote to.
    // Here the path serves as the base for the name of the error file.
    const std::string err = xenv::write_file("") + ".err";
    const pid_t pid = fork();
    if (pid == 0) {
        const int i = open(in.c_str(), O_RDONLY);
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(i, 0);
        dup2(o, 1);
        dup2(e, 2);
        setenv("HOME", xenv::temp_dir().c_str(), 1);
        if (!std::getenv("ASAN_OPTIONS"))
            setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        std::vector<char *> argv{const_cast<char *>(HPGLVIEW_PATH)};
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(HPGLVIEW_PATH, argv.data());
        _exit(127);
    }
    Outcome r;
    wait_for_exit(pid, "hpglview " + command_line(args) + " < " + in + " > " + out, &r.status);
    struct stat st;
    // Reading /dev/full gives zero bytes without end, so slurping it would not finish. For
    // anything but a regular file r.out stays empty.
    if (stat(out.c_str(), &st) == 0 && S_ISREG(st.st_mode))  // not a device such as /dev/full
        r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

Outcome run_with_input(const std::vector<std::string> &args, const std::string &input)
{
    const std::string in = xenv::write_file(input);
    return run_with_files(args, in, in + ".out");
}

TEST(StandardInput, ThatCantBeReadIsSaid)
{
    const std::string out = xenv::temp_dir() + "/unread.pdf";
    // The input is a folder: opening it for reading succeeds and only the read fails, with "Is a
    // directory". So the message has to come from the program's own reading, not from the start of
    // the run.
    const Outcome r = run_with_files({"--print", out, "-"}, xenv::temp_dir(), xenv::temp_dir() + "/unread.out");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "hpglview: cannot read standard input: Is a directory\n");
    EXPECT_FALSE(exists(out));
}

TEST(StandardOutput, ThatCantBeWrittenIsSaid)
{
    const std::string plot = xenv::write_file("full.hpgl", kCross);
    // Each write to /dev/full fails for lack of space, as on a full disk. The program has to
    // notice that and end with status 1, though the output could be opened.
    const Outcome r = run_with_files({"--print", "-", "--format", "pdf", plot}, "/dev/null", "/dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "hpglview: cannot write the print to standard output: No space left on device\n");
}

TEST(StandardInput, IsShownAsTheSameFileIs)
{
    const std::string plot = xenv::write_file("stdin-file.hpgl", kCross);
    const std::string from_file = xenv::temp_dir() + "/stdin-a.png", from_stdin = xenv::temp_dir() + "/stdin-b.png";
    ASSERT_EQ(hpglview({"--size", "400x260", "--snapshot", from_file, plot}).status, 0);
    const Outcome r = run_with_input({"--size", "400x260", "--snapshot", from_stdin, "-"}, kCross);
    ASSERT_EQ(r.status, 0) << r.err;
    const Image a = read_png(from_file), b = read_png(from_stdin);
    ASSERT_EQ(b.width, 400);
    EXPECT_TRUE(a.pixels == b.pixels);
    // Two blank pictures would be equal as well; this makes sure that something was drawn.
    EXPECT_FALSE(ink_box(b, 4).empty()) << "the red line";
}

TEST(StandardInput, IsPrintedAsTheSameFileIs)
{
    const std::string plot = xenv::write_file("stdin-print.hpgl", kCross);
    const std::string from_file = xenv::temp_dir() + "/stdin-a.pdf", from_stdin = xenv::temp_dir() + "/stdin-b.pdf";
    ASSERT_EQ(hpglview({"--size", "400x260", "--print", from_file, plot}).status, 0);
    // Read once: both windows show it.
    const Outcome r = run_with_input({"--size", "400x260", "--print", from_stdin, "-", "-"}, kCross);
    ASSERT_EQ(r.status, 0) << r.err;
    // The page printed from the file is the measure for both pages from standard input. It is
    // checked for ink first, since blank pages would match each other.
    const Image file_page = rasterise_pdf(from_file, 1, 96);
    ASSERT_FALSE(ink_box(file_page, 4).empty());
    for (int page : {1, 2}) {
        const Image p = rasterise_pdf(from_stdin, page, 96);
        EXPECT_TRUE(p.pixels == file_page.pixels) << "page " << page;
    }
}

// A colour file after the plot's name is honoured however the plot is
// read: from standard input, and prepared first. The file swaps the cross's
// colours: its horizontal line (pen 1) blue, its vertical one (pen 3) red.
TEST(StandardInput, AndPreparedPlotsDrawInTheColourFilesColours)
{
    const std::string colours = xenv::write_file("swap.colors", "1 blue\n3 red\n");
    const std::string plot = xenv::write_file("swap.hpgl", kCross);
    // An empty input for the run that reads its plot from a file. The cases below keep a reference
    // to this string, so it has to outlive them.
    const std::string empty = xenv::write_file("");
    struct Case {
        const char *what;
        std::vector<std::string> args;
        const std::string &input;
    } cases[] = {
        {"standard input", {"-;" + colours}, empty},
        {"a prepared file", {"--prepare", plot + ";" + colours}, empty},
        {"prepared standard input", {"--prepare", "-;" + colours}, empty},
    };
    const std::string cross = xenv::write_file("swap-input.hpgl", kCross);
    int serial = 0;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        const std::string png = xenv::temp_dir() + "/swap" + std::to_string(++serial) + ".png";
        std::vector<std::string> args{"--size", "400x260", "--snapshot", png};
        args.insert(args.end(), k.args.begin(), k.args.end());
        // A last argument such as "-;" and the colour file's path begins with a dash, so the run
        // reads its plot from standard input and is fed the cross. The prepared file's run gets
        // the empty input instead, so its lines can come only from the file.
        const bool from_input = k.args.back()[0] == '-';
        const Outcome r = run_with_files(args, from_input ? cross : k.input, png + ".out");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const Image shot = read_png(png);
        const Box blue = ink_box(shot, 1), red = ink_box(shot, 4);
        ASSERT_FALSE(blue.empty());
        ASSERT_FALSE(red.empty());
        // The box has to be more than five times as long as it is thick, which tells which way the
        // line runs. With 2 between its upper and lower edge, it must be over 5 x 3 = 15 wide. The
        // 1 added keeps the bound above zero for a line one pixel thick. Colours left unswapped
        // would make blue the vertical line and fail.
        EXPECT_GT(blue.x1 - blue.x0, 5 * (blue.y1 - blue.y0 + 1)) << "the horizontal line is blue";
        EXPECT_GT(red.y1 - red.y0, 5 * (red.x1 - red.x0 + 1)) << "the vertical line is red";
    }
}

TEST(StandardOutput, HoldsThePrintInTheFormatAsked)
{
    const std::string plot = xenv::write_file("stdout.hpgl", kCross);
    const std::string file = xenv::temp_dir() + "/stdout-file.pdf";
    ASSERT_EQ(hpglview({"--size", "400x260", "--print", file, plot}).status, 0);
    const Outcome pdf = hpglview({"--size", "400x260", "--print", "-", "--format", "pdf", plot});
    ASSERT_EQ(pdf.status, 0) << pdf.err;
    EXPECT_EQ(pdf.err, "");
    EXPECT_EQ(pdf.out.rfind("%PDF-", 0), 0u) << "standard output holds the document alone";
    const std::string copy = xenv::write_file("stdout-copy.pdf", pdf.out);
    // The two documents are compared as rendered pages, so bytes that differ without changing the
    // picture don't matter.
    EXPECT_TRUE(rasterise_pdf(copy, 1, 96).pixels == rasterise_pdf(file, 1, 96).pixels);

    const Outcome png = run_with_input({"--size", "400x260", "--print", "-", "--format", "png", "-"}, kCross);
    ASSERT_EQ(png.status, 0) << png.err;
    const Image page = read_png(xenv::write_file("stdout.png", png.out));
    // A4 is 210 mm wide: 210 / 25.4 x 96 = 793.7, rounded to 794. The --size of 400x260 doesn't
    // set the size of a printed page.
    EXPECT_EQ(page.width, 794) << "an A4 page at 96 pixels per inch";
    EXPECT_FALSE(ink_box(page, 1).empty()) << "the blue line";
}

// --- failures ---------------------------------------------------------------

struct Failure {
    const char *what;
    std::vector<std::string> args;  // @plot is a good plot, @zip a help file, @dir a folder
    std::string says;               // the whole of standard error; @tmp is the temporary folder
};

class Failures : public ::testing::TestWithParam<Failure> {};

TEST_P(Failures, AreSaidOnceBeforeAnythingIsDrawnWithStatusOne)
{
    const Failure &c = GetParam();
    const std::string tmp = xenv::temp_dir();
    for (const char *job : {"--print", "--snapshot"}) {
        // job + 2 skips the two dashes, so the outputs are failure-print.pdf and
        // failure-snapshot.png.
        const std::string out =
            tmp + "/failure-" + std::string(job + 2) + (std::string(job) == "--print" ? ".pdf" : ".png");
        std::vector<std::string> args{"--size", "200x130"};
        // A case with its own --print tests the output itself. It runs once, in the round for
        // --print, and no second output is added to its arguments.
        const bool output_given = std::find(c.args.begin(), c.args.end(), "--print") != c.args.end();
        if (output_given && std::string(job) == "--snapshot")
            continue;  // an output that can't be written is a print's
        for (const std::string &a : c.args) {
            if (a == "@plot") {
                args.push_back(xenv::write_file("failure-good.hpgl", kCross));
            } else if (a == "@zip") {
                args.push_back(xenv::write_zip("failure.zip", {{"tour.hpgl", kCross}}));
            } else if (a == "@dir") {
                args.push_back(tmp);
            } else {
                std::string v = a;
                // In an argument @tmp is replaced only at the start: "@tmp/gone.hpgl" becomes the
                // temporary folder followed by "/gone.hpgl".
                if (v.rfind("@tmp", 0) == 0)
                    v = tmp + v.substr(4);
                args.push_back(v);
            }
        }
        if (!output_given) {
            args.push_back(job);
            args.push_back(out);
        }
        std::string says = c.says;
        // In the expected text @tmp may stand anywhere and more than once, as in the case with two
        // missing plots, so the loop goes on until none is left.
        for (std::size_t at; (at = says.find("@tmp")) != std::string::npos;)
            says.replace(at, 4, tmp);
        const Outcome r = hpglview(args);
        EXPECT_EQ(r.status, 1) << c.what << " " << job;
        // The whole of standard error is compared, so a message said twice, or an extra one from
        // the drawing, fails the case.
        EXPECT_EQ(r.err, says) << c.what << " " << job;
        EXPECT_EQ(r.out, "") << c.what << " " << job;
        EXPECT_FALSE(exists(out)) << c.what << " " << job;
        // The folder named by the case for a missing output folder must not be created by the
        // attempt to print into it.
        EXPECT_FALSE(exists(tmp + "/nowhere")) << c.what << " " << job;
    }
}

// Good and bad plots are mixed to show that a good one draws no message and doesn't hide a bad
// one. With gone1, a good plot and gone2, both missing files are named, in the order given. In the
// zip only tour.hpgl exists, so only !gone.hpgl is complained of. The folder case passes the
// temporary folder itself, hence @tmp in its message.
INSTANTIATE_TEST_SUITE_P(
    Plots, Failures,
    ::testing::Values(Failure{"missing file",
                              {"@plot", "@tmp/gone.hpgl"},
                              "hpglview: cannot open plot @tmp/gone.hpgl: No such file or directory\n"},
                      Failure{"folder", {"@dir"}, "hpglview: cannot open plot @tmp: Is a directory\n"},
                      Failure{"missing member",
                              {"--help-file", "@zip", "!gone.hpgl", "!tour.hpgl"},
                              "hpglview: cannot open plot !gone.hpgl: the help file has no member gone.hpgl\n"},
                      Failure{"no help file", {"@plot", "!tour.hpgl"}, "hpglview: no help file given for !tour.hpgl\n"},
                      Failure{"two of them",
                              {"@tmp/gone1.hpgl", "@plot", "@tmp/gone2.hpgl"},
                              "hpglview: cannot open plot @tmp/gone1.hpgl: No such file or directory\n"
                              "hpglview: cannot open plot @tmp/gone2.hpgl: No such file or directory\n"},
                      Failure{"output folder missing",
                              {"--print", "@tmp/nowhere/out.pdf", "@plot"},
                              "hpglview: cannot write @tmp/nowhere/out.pdf: No such file or directory\n"}),
    [](const ::testing::TestParamInfo<Failure> &info) {
        std::string n = info.param.what;
        std::replace(n.begin(), n.end(), ' ', '_');
        return n;
    });

}  // namespace
