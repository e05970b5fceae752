// What `cmake --install` puts in place for hpglview: the program finds its
// installed app-defaults file, the man page renders without warnings and
// describes every option --help lists (and no other), and the desktop
// entry is valid and opens HP-GL files.

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "run.h"
#include "running_viewer.h"
#include "xenv.h"

namespace {

// Installs the build tree once, into a prefix of the test's own.
const std::string &prefix()
{
    static const std::string p = [] {
        const std::string dir = xenv::temp_dir() + "/installed";
        const Outcome r = run_program({"cmake", "--install", HPGL_BUILD_DIR, "--prefix", dir});
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        return dir;
    }();
    return p;
}

// The options an option list names: in every line that begins with
// `indent` spaces and a dash, each word at the start of the line or after
// ", " that begins with - or --, such as "-bg" and "-background" of
// "-bg COLOUR, -background COLOUR".
std::set<std::string> options_in(const std::string &text, std::size_t indent)
{
    std::set<std::string> found;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.size() <= indent + 1 || line.find_first_not_of(' ') != indent || line[indent] != '-')
            continue;
        // The entry's parts between ", ": each that begins with a dash
        // begins with an option.
        for (std::size_t at = indent; at != std::string::npos;) {
            if (line[at] == '-' && at + 1 < line.size() && line[at + 1] != ' ')
                found.insert(line.substr(at, line.find_first_of(" ,", at) - at));
            const std::size_t next = line.find(", ", at);
            at = next == std::string::npos ? next : next + 2;
        }
    }
    return found;
}

TEST(Installed, ManPageRendersWithoutWarnings)
{
    const std::string page = prefix() + "/share/man/man1/hpglview.1";
    const Outcome r = run_program({"man", "--warnings", "-l", page});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("HPGLVIEW(1)"), std::string::npos);
    for (const char *section : {"SYNOPSIS", "OPTIONS", "X TOOLKIT OPTIONS", "AUTHOR DATA", "COLOUR FILE", "HELP FILES",
                                "RESOURCES", "EXIT STATUS", "EXAMPLES"})
        EXPECT_NE(r.out.find(std::string("\n") + section + "\n"), std::string::npos) << section;
}

TEST(Installed, HelpAndManPageListTheSameOptions)
{
    const Outcome help = run_program({prefix() + "/bin/hpglview", "--help"});
    ASSERT_EQ(help.status, 0);
    // --help: "  --size WxH   size of ..." lines.
    const std::set<std::string> in_help = options_in(help.out, 2);
    Outcome man = run_program({"env", "MANWIDTH=100", "man", "-l", prefix() + "/share/man/man1/hpglview.1"});
    ASSERT_EQ(man.status, 0);
    // The man page's entries of OPTIONS and X TOOLKIT OPTIONS: "       --size WxH".
    const std::string sections =
        man.out.substr(man.out.find("\nOPTIONS\n"), man.out.find("\nTHE WINDOW\n") - man.out.find("\nOPTIONS\n"));
    const std::set<std::string> in_man = options_in(sections, 7);
    EXPECT_GE(in_help.size(), 20u);
    for (const std::string &o : in_help)
        EXPECT_TRUE(in_man.count(o)) << o << " is in --help but not in the man page";
    for (const std::string &o : in_man)
        EXPECT_TRUE(in_help.count(o) || o == "--") << o << " is in the man page but not in --help";
    EXPECT_TRUE(in_help.count("-geometry") && in_help.count("--print") && in_help.count("-h"));
}

TEST(Installed, DesktopEntryIsValidAndOpensHpglFiles)
{
    const std::string entry = prefix() + "/share/applications/hpglview.desktop";
    const Outcome r = run_program({"desktop-file-validate", entry});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out + r.err, "");
    const std::string text = slurp(entry);
    EXPECT_NE(text.find("\nMimeType=application/vnd.hp-hpgl;\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nIcon=hpglview\n"), std::string::npos) << text;
    EXPECT_TRUE(exists(prefix() + "/share/icons/hicolor/48x48/apps/hpglview.xpm"));
}

// The desktop entry's command line, as a launcher makes it for a file (or
// for none): its field code %F, a whole argument, replaced by the path,
// or, without a file, taken away.
std::vector<std::string> launched(const std::string &file)
{
    const std::string text = slurp(prefix() + "/share/applications/hpglview.desktop");
    const std::size_t at = text.find("\nExec=");
    EXPECT_NE(at, std::string::npos);
    std::istringstream exec(text.substr(at + 6, text.find('\n', at + 1) - at - 6));
    std::vector<std::string> args;
    for (std::string word; exec >> word;) {
        if (word == "%F") {
            if (!file.empty())
                args.push_back(file);
            continue;
        }
        EXPECT_EQ(word.find('%'), std::string::npos) << "only %F, as a whole argument";
        args.push_back(word);
    }
    EXPECT_FALSE(args.empty());
    if (!args.empty()) {
        EXPECT_EQ(args[0], "hpglview");
        args[0] = prefix() + "/bin/hpglview";
    }
    return args;
}

TEST(Installed, TheDesktopEntryShowsAFileOfAnyNameAndStartsWithoutOne)
{
    const std::string plot = xenv::write_file("a plot; from the file manager.plt", "IN;SP1;PA0,0;PD33000,21450;\n");
    std::vector<std::string> args = launched(plot);
    const std::string png = xenv::temp_dir() + "/launched.png";
    args.insert(args.begin() + 1, {"--snapshot", png});  // before the entry's "--"
    const Outcome shown = run_program(args);
    EXPECT_EQ(shown.status, 0) << shown.err;
    const Image img = read_png(png);
    // In the module's own dialect, the module draws it as it is.
    EXPECT_GT(any_ink_box(img).count, 100) << "the diagonal shows";

    // Without a file the window opens with File > Open.
    std::vector<std::string> none = launched("");
    none.erase(none.begin());
    RunningViewer r(none);
    EXPECT_TRUE(r.v.plots.empty());
    XtRealizeWidget(r.v.shell);
    EXPECT_TRUE(r.wait([&] { return r.v.open_dialog && XtIsManaged(r.v.open_dialog); }));
}

// The window's icon is the installed one, as a real reader of the file
// (gdk-pixbuf) sees it: as the colour icon, and as the bitmap and mask of
// the window manager hints.
TEST(Installed, TheWindowsIconIsTheInstalledIcon)
{
    const std::string png = xenv::temp_dir() + "/icon.png";
    const Outcome converted = run_program(
        {"gdk-pixbuf-thumbnailer", "-s", "48", prefix() + "/share/icons/hicolor/48x48/apps/hpglview.xpm", png});
    ASSERT_EQ(converted.status, 0) << converted.err;
    const Image icon = read_png(png);
    ASSERT_EQ(icon.width, 48);
    ASSERT_EQ(icon.height, 48);

    const std::string plot = xenv::write_file("icon.hpgl", "IN;SP1;PA0,0;PD33000,21450;\n");
    RunningViewer r({"--size", "200x130", plot});
    r.show();
    const Window w = XtWindow(r.v.shell);
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, left = 0;
    unsigned char *data = nullptr;
    ASSERT_EQ(XGetWindowProperty(r.v.dpy, w, XInternAtom(r.v.dpy, "_NET_WM_ICON", False), 0, 1 << 20, False,
                                 XA_CARDINAL, &type, &format, &n, &left, &data),
              Success);
    ASSERT_EQ(n, 2u + 48 * 48) << "a 48x48 colour icon";
    const auto *argb = reinterpret_cast<const unsigned long *>(data);
    EXPECT_EQ(argb[0], 48u);
    EXPECT_EQ(argb[1], 48u);
    int opaque = 0, differing = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
            const unsigned long c = argb[2 + y * 48 + x];
            if ((c >> 24) == 0)
                continue;
            ++opaque;
            const Rgb want = icon.at(x, y);
            if (Rgb{static_cast<int>((c >> 16) & 0xff), static_cast<int>((c >> 8) & 0xff),
                    static_cast<int>(c & 0xff)} != want)
                ++differing;
        }
    XFree(data);
    EXPECT_GT(opaque, 48 * 48 / 2);
    EXPECT_EQ(differing, 0);

    XWMHints *hints = XGetWMHints(r.v.dpy, w);
    ASSERT_NE(hints, nullptr);
    EXPECT_TRUE(hints->flags & IconPixmapHint);
    EXPECT_TRUE(hints->flags & IconMaskHint);
    Window root = 0;
    int px = 0, py = 0;
    unsigned pw = 0, ph = 0, border = 0, depth = 0;
    ASSERT_TRUE(XGetGeometry(r.v.dpy, hints->icon_pixmap, &root, &px, &py, &pw, &ph, &border, &depth));
    EXPECT_EQ(pw, 48u);
    EXPECT_EQ(ph, 48u);
    EXPECT_EQ(depth, 1u);
    XFree(hints);
}

// The file type database, with the installed package file added, types
// plots by their names as HP-GL.
TEST(Installed, PlotsAreTypedAsHpglByTheirNames)
{
    const std::string share = prefix() + "/share";
    const Outcome updated = run_program({"update-mime-database", share + "/mime"});
    ASSERT_EQ(updated.status, 0) << updated.err;
    const std::string home = xenv::temp_dir() + "/no-user-data";
    for (const char *name : {"a.hpgl", "b.hpg", "c.plt", "d.hp", "E.PLT"}) {
        const std::string file = xenv::write_file(name, "IN;SP1;PA0,0;PD100,100;\n");
        const Outcome r = run_program({"env", "XDG_DATA_DIRS=" + share + ":/usr/share", "XDG_DATA_HOME=" + home, "gio",
                                       "info", "-a", "standard::content-type", file});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("standard::content-type: application/vnd.hp-hpgl\n"), std::string::npos)
            << name << ": " << r.out;
    }
}

// The mapped top-level window of that title on the display, or 0.
Window window_titled(Display *d, const std::string &title)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n))
        return 0;
    for (unsigned i = 0; i < n && !found; ++i) {
        XWindowAttributes a;
        char *name = nullptr;
        if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable &&
            XFetchName(d, children[i], &name) && name && title == name)
            found = children[i];
        if (name)
            XFree(name);
    }
    if (children)
        XFree(children);
    return found;
}

// A file manager's way of opening a file, outside any desktop: xdg-open
// (and gio open) with the installed desktop entry and file type, in a
// session that names no desktop. Each plot opens in hpglview's window,
// named in its title, whatever its name holds.
TEST(Installed, XdgOpenAndGioOpenShowPlotsInHpglview)
{
    const std::string share = prefix() + "/share";
    ASSERT_EQ(run_program({"update-mime-database", share + "/mime"}).status, 0);
    ASSERT_EQ(run_program({"update-desktop-database", share + "/applications"}).status, 0);
    const std::string home = fresh_dir("opener-data"), config = fresh_dir("opener-config");
    const std::string folder = fresh_dir("opened");
    Display *d = xenv::open_display("DISPLAY");
    const char *path = std::getenv("PATH");
    for (const std::vector<std::string> &opener : {std::vector<std::string>{"xdg-open"}, {"gio", "open"}}) {
        for (const char *name : {"Messung 3.hp", "scope; run 2.plt", "a.hpgl", "b.hpg"}) {
            SCOPED_TRACE(opener[0] + " " + name);
            const std::string file = put_file(folder + "/" + name, "IN;SP1;PA0,0;PD33000,21450;\n");
            const Outcome typed = run_program({"env", "XDG_DATA_DIRS=" + share + ":/usr/share", "XDG_DATA_HOME=" + home,
                                               "xdg-mime", "query", "filetype", file});
            EXPECT_EQ(typed.out, "application/vnd.hp-hpgl\n") << typed.err;
            const pid_t pid = fork();
            if (pid == 0) {
                setsid();
                for (const char *v : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "XDG_SESSION_DESKTOP",
                                      "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
                    unsetenv(v);
                setenv("XDG_DATA_DIRS", (share + ":/usr/share").c_str(), 1);
                setenv("XDG_DATA_HOME", home.c_str(), 1);
                setenv("XDG_CONFIG_HOME", config.c_str(), 1);
                setenv("PATH", (prefix() + "/bin:" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
                std::vector<char *> argv;
                std::vector<std::string> words = opener;
                words.push_back(file);
                for (std::string &w : words)
                    argv.push_back(w.data());
                argv.push_back(nullptr);
                execvp(argv[0], argv.data());
                _exit(127);
            }
            ASSERT_GT(pid, 0);
            EXPECT_TRUE(eventually([&] { return window_titled(d, std::string("hpglview: ") + name) != 0; }))
                << "no window titled \"hpglview: " << name << "\"";
            kill(-pid, SIGTERM);
            int status = 0;
            waitpid(pid, &status, 0);
            EXPECT_TRUE(eventually([&] { return window_titled(d, std::string("hpglview: ") + name) == 0; }));
        }
    }
    XCloseDisplay(d);
}

// The thumbnailer's command line, as a file manager runs it for a plot:
// a PNG of the size asked.
TEST(Installed, TheThumbnailerWritesAPreview)
{
    const std::string text = slurp(prefix() + "/share/thumbnailers/hpglview.thumbnailer");
    ASSERT_NE(text.find("\nMimeType=application/vnd.hp-hpgl;\n"), std::string::npos) << text;
    const std::size_t at = text.find("\nExec=");
    ASSERT_NE(at, std::string::npos);
    std::istringstream exec(text.substr(at + 6, text.find('\n', at + 1) - at - 6));
    const std::string plot = xenv::write_file("thumb me.plt", "IN;SP1;PA0,0;PD33000,21450;\n");
    const std::string png = xenv::temp_dir() + "/thumbnail.png";
    std::vector<std::string> args;
    for (std::string word; exec >> word;) {
        for (std::size_t s = word.find("%s"); s != std::string::npos; s = word.find("%s"))
            word.replace(s, 2, "128");
        if (word == "%i")
            word = plot;
        if (word == "%o")
            word = png;
        args.push_back(word);
    }
    ASSERT_FALSE(args.empty());
    EXPECT_EQ(args[0], "hpglview");
    args[0] = prefix() + "/bin/hpglview";
    const Outcome r = run_program(args, true);  // as a sandbox without a display runs it
    ASSERT_EQ(r.status, 0) << r.err;
    const Image img = read_png(png);
    EXPECT_EQ(img.width, 128);
    EXPECT_LE(img.height, 128);
    EXPECT_FALSE(ink_box(img, 4).empty()) << "the red diagonal shows";
}

TEST(Installed, TheProgramReadsItsInstalledAppDefaults)
{
    const std::string file = prefix() + "/share/X11/app-defaults/Hpglview";
    const std::string defaults = slurp(file);
    ASSERT_NE(defaults.find("\n!*plotSize: 800x520\n"), std::string::npos);
    // The installed file, changed, changes the program's default size.
    std::string changed = defaults;
    changed.replace(changed.find("!*plotSize: 800x520"), 19, "*plotSize: 123x77");
    std::ofstream(file, std::ios::trunc) << changed;
    const std::string plot = xenv::write_file("installed-ad.hpgl", "IN;\nSP1;\nPA0,0;\nPD33000,21450;\n");
    const std::string png = xenv::temp_dir() + "/installed-ad.png";
    const Outcome r =
        run_program({"env", "-u", "XFILESEARCHPATH", prefix() + "/bin/hpglview", "--snapshot", png, plot});
    std::ofstream(file, std::ios::trunc) << defaults;
    ASSERT_EQ(r.status, 0) << r.err;
    const Image img = read_png(png);
    EXPECT_EQ(img.width, 123);
    EXPECT_EQ(img.height, 77);
}

}  // namespace

namespace {

// scripts/run.sh with arguments, without an X display: it passes them to
// hpglview as they are, and says it wrote the example only when it did.
TEST(RunScript, PassesArgumentsOnAndSaysOnlyWhatItWrote)
{
    const std::string script = std::string(HPGL_SOURCE_DIR) + "/scripts/run.sh";
    auto run = [&](const std::vector<std::string> &args) {
        std::vector<std::string> argv = {"env", std::string("HPGL_BUILD_DIR=") + HPGL_BUILD_DIR, "HPGL_SKIP_DEPS=1",
                                         script};
        argv.insert(argv.end(), args.begin(), args.end());
        return run_program(argv, true);
    };
    const Outcome help = run({"--help"});
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_NE(help.out.find("Usage: hpglview"), std::string::npos) << help.out;
    EXPECT_EQ(help.out.find("written instead"), std::string::npos) << help.out;

    const std::string plot = xenv::write_file("run-script.hpgl", "IN;SP1;PA0,0;PD33000,21450;\n");
    const std::string pdf = xenv::temp_dir() + "/run-script.pdf";
    const Outcome printed = run({"--print", pdf, plot});
    EXPECT_EQ(printed.status, 0) << printed.err;
    EXPECT_TRUE(exists(pdf));
    EXPECT_NE(printed.out.find("printed 1 page to " + pdf), std::string::npos) << printed.out;
    EXPECT_EQ(printed.out.find("written instead"), std::string::npos) << printed.out;

    const Outcome failed = run({"--print", xenv::temp_dir() + "/no-such-folder/x.pdf", plot});
    EXPECT_NE(failed.status, 0);
    EXPECT_EQ(failed.out.find("written"), std::string::npos) << failed.out;
}

}  // namespace
