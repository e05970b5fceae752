// Plots given by file names of any kind on the command line: a blank, a
// ';', a leading '!' or letters beyond ASCII in them. An argument that
// names a file is that file; one that does not is author data, and when it
// can't be opened the message says how it was read. Under a UTF-8 locale
// the names show as they are: in the captions, in the title the toolkit
// sets and in the window manager's UTF-8 names.

#include <gtest/gtest.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <Xm/Xm.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>

#include "running_viewer.h"
#include "xenv.h"

namespace {

constexpr unsigned long kRed = 0xff0000;  // pen 1 on the 24-bit server

// Runs the test in a folder of its own, so that names are given as a user
// types them, relative to it.
struct InFolder {
    std::string before;
    explicit InFolder(const std::string &name)
    {
        char *here = getcwd(nullptr, 0);
        before = here ? here : "/";
        std::free(here);
        EXPECT_EQ(chdir(fresh_dir(name).c_str()), 0);
    }
    ~InFolder() { EXPECT_EQ(chdir(before.c_str()), 0); }
};

// LC_ALL for the viewer started while it lives; the process's own
// character locale follows the environment again afterwards.
struct Locale {
    std::string before;
    bool had = false;
    explicit Locale(const char *name)
    {
        if (const char *old = std::getenv("LC_ALL")) {
            before = old;
            had = true;
        }
        setenv("LC_ALL", name, 1);
    }
    ~Locale()
    {
        if (had)
            setenv("LC_ALL", before.c_str(), 1);
        else
            unsetenv("LC_ALL");
        std::setlocale(LC_CTYPE, "");
    }
};

// The window's property as UTF-8 text, "" when it is not there or of
// another type.
std::string utf8_property(Display *dpy, Window w, const char *name)
{
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char *data = nullptr;
    std::string text;
    if (XGetWindowProperty(dpy, w, XInternAtom(dpy, name, False), 0, 4096, False, AnyPropertyType, &type, &format, &n,
                           &after, &data) == Success &&
        type == XInternAtom(dpy, "UTF8_STRING", False) && format == 8 && data)
        text.assign(reinterpret_cast<char *>(data), n);
    if (data)
        XFree(data);
    return text;
}

// WM_NAME as the text it stands for in this process's locale.
std::string wm_name(Display *dpy, Window w)
{
    XTextProperty p{};
    std::string text;
    if (!XGetWMName(dpy, w, &p))
        return text;
    char **list = nullptr;
    int count = 0;
    if (XmbTextPropertyToTextList(dpy, &p, &list, &count) >= Success && count > 0)
        text = list[0];
    if (list)
        XFreeStringList(list);
    XFree(p.value);
    return text;
}

TEST(FileNames, AnArgumentThatNamesAFileIsThatFile)
{
    InFolder folder("file-names");
    // Each is a plot the module draws; as author data each would name
    // another plot, a colour file or a help file's member.
    for (const std::string name : {"Messung Größe 3 (µW).hpgl", "spektrum; lauf 2.plt", "!member.hpgl"}) {
        SCOPED_TRACE(name);
        put_file(name, kCross);
        std::unique_ptr<RunningViewer> r;
        const std::string err = xenv::capture_stderr([&] {
            r = std::make_unique<RunningViewer>(std::vector<std::string>{"--size", "300x195", name});
            r->show();
        });
        EXPECT_EQ(err, "");
        ASSERT_EQ(r->v.plots.size(), 1u);
        EXPECT_EQ(r->v.plots[0]->name, name);
        EXPECT_GT(r->capture(0).count(kRed), 100) << "the plot is drawn";
        EXPECT_EQ(r->message_line(), "");
    }
}

TEST(FileNames, AnArgumentThatNamesNoFileIsAuthorDataAndTheFailureSaysSo)
{
    InFolder folder("file-names-missing");
    std::unique_ptr<RunningViewer> r;
    const std::string err = xenv::capture_stderr([&] {
        r = std::make_unique<RunningViewer>(std::vector<std::string>{"--size", "300x195", "Messung 3.hpgl"});
        r->show();
    });
    const std::string said = "cannot open plot Messung: ";
    EXPECT_EQ(err.find("hpglview: " + said), 0u) << err;
    EXPECT_NE(err.find("no file is named \"Messung 3.hpgl\""), std::string::npos) << err;
    EXPECT_NE(err.find("--file PATH"), std::string::npos) << err;
    EXPECT_EQ(r->message_line().find(said), 0u) << r->message_line();
    EXPECT_NE(r->message_line().find("--file PATH"), std::string::npos) << r->message_line();
}

TEST(FileNames, UnderAUtf8LocaleTheNamesShowAsTheyAre)
{
    InFolder folder("file-names-utf8");
    const std::string first = "Größe.hpgl", second = "µW.plt";
    put_file(first, kCross);
    put_file(second, kCross);
    Locale utf8("C.UTF-8");
    std::unique_ptr<RunningViewer> r;
    const std::string err = xenv::capture_stderr([&] {
        r = std::make_unique<RunningViewer>(std::vector<std::string>{"--size", "300x195", first, second});
        r->show();
    });
    EXPECT_EQ(err, "") << "no font is missing";
    ASSERT_EQ(r->v.plots.size(), 2u);
    const std::string title = "hpglview: " + first + ", " + second;
    Display *dpy = r->v.dpy;
    const Window shell = XtWindow(r->v.shell);
    ASSERT_TRUE(r->wait([&] { return !utf8_property(dpy, shell, "_NET_WM_NAME").empty(); }));
    EXPECT_EQ(utf8_property(dpy, shell, "_NET_WM_NAME"), title);
    EXPECT_EQ(utf8_property(dpy, shell, "_NET_WM_ICON_NAME"), title);
    // The toolkit's WM_NAME in the locale's encoding, read back as the
    // window manager of a UTF-8 session reads it.
    std::setlocale(LC_CTYPE, "");
    EXPECT_EQ(wm_name(dpy, shell), title);

    // The caption takes the width of its letters in Helvetica, as the
    // Latin-1 font sets "Größe.hpgl": one glyph for each of ö and ß, not
    // two for each of their UTF-8 bytes.
    Widget caption = r->v.plots[0]->caption;
    ASSERT_NE(caption, nullptr);
    ASSERT_TRUE(XtIsManaged(caption));
    XmRenderTable table = nullptr;
    XmString label = nullptr;
    XtVaGetValues(caption, XmNrenderTable, &table, XmNlabelString, &label, nullptr);
    XFontStruct *latin1 = XLoadQueryFont(dpy, "-adobe-helvetica-medium-r-normal--12-*-*-*-*-*-iso8859-1");
    ASSERT_NE(latin1, nullptr);
    const char latin1_name[] = "Gr\xf6\xdf"
                               "e.hpgl";
    EXPECT_EQ(XmStringWidth(table, label), XTextWidth(latin1, latin1_name, sizeof latin1_name - 1));
    XFreeFont(dpy, latin1);
    XmStringFree(label);
}

}  // namespace
